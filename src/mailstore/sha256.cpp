#include "sha256.h"

#include <algorithm>
#include <bit>
#include <cstring>

// The SHA extensions are x86-64's, reached through GCC's and Clang's
// intrinsics (MinGW-w64's GCC included); any other processor or compiler
// hashes in plain C++ alone.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KORVEL_SHA256_SHA_EXTENSIONS 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace korvel {

namespace {

constexpr Sha256State kInitialState = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// K0 to K63: the first 32 bits of the fractional parts of the cube roots of
// the first 64 primes.
alignas(16) constexpr std::uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

std::uint32_t BigEndianWord(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
}

// The six functions of FIPS 180-4 section 4.1.2.
std::uint32_t Choose(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return (x & y) ^ (~x & z);
}
std::uint32_t Majority(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return (x & y) ^ (x & z) ^ (y & z);
}
std::uint32_t BigSigma0(std::uint32_t x) {
    return std::rotr(x, 2) ^ std::rotr(x, 13) ^ std::rotr(x, 22);
}
std::uint32_t BigSigma1(std::uint32_t x) {
    return std::rotr(x, 6) ^ std::rotr(x, 11) ^ std::rotr(x, 25);
}
std::uint32_t SmallSigma0(std::uint32_t x) { return std::rotr(x, 7) ^ std::rotr(x, 18) ^ (x >> 3); }
std::uint32_t SmallSigma1(std::uint32_t x) {
    return std::rotr(x, 17) ^ std::rotr(x, 19) ^ (x >> 10);
}

#if defined(KORVEL_SHA256_SHA_EXTENSIONS)

// SHA256RNDS2 keeps the eight working variables in two registers, from the
// highest lane down: A B E F in one ("abef"), C D G H in the other ("cdgh").
// It does two rounds, taking W+K of the first from the lowest lane of its
// third operand and that of the second from the next, and returns the new
// A B E F; the new C D G H are the A B E F it was given. Four rounds are two
// calls, the second with the upper half of W+K moved down and the registers'
// roles swapped.
[[gnu::target("sha,sse4.1")]] inline void FourRounds(__m128i& abef, __m128i& cdgh, __m128i words,
                                                     const std::uint32_t* constants) {
    const __m128i sums =
        _mm_add_epi32(words, _mm_load_si128(reinterpret_cast<const __m128i*>(constants)));
    cdgh = _mm_sha256rnds2_epu32(cdgh, abef, sums);
    abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(sums, 0x0E));
}

// W[t..t+3] from the sixteen words before them, W[t-16..t-1] in four
// registers (lowest lane first): SHA256MSG1 adds σ0 of W[t-15..t-12] to
// W[t-16..t-13], the PALIGNR brings W[t-7..t-4], and SHA256MSG2 adds σ1 of
// W[t-2] and W[t-1], then of the two words it has just made.
[[gnu::target("sha,sse4.1")]] inline __m128i NextWords(__m128i words16, __m128i words12,
                                                       __m128i words8, __m128i words4) {
    const __m128i partial =
        _mm_add_epi32(_mm_sha256msg1_epu32(words16, words12), _mm_alignr_epi8(words4, words8, 4));
    return _mm_sha256msg2_epu32(partial, words4);
}

[[gnu::target("sha,sse4.1")]] void Sha256BlocksShaExtensions(Sha256State& state,
                                                             const std::uint8_t* blocks,
                                                             std::size_t count) {
    // Each 32-bit lane's bytes reversed: the message's words are big-endian.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);

    // H0..H3 and H4..H7 as A B C D and E F G H (lowest lane first), turned
    // into A B E F and C D G H (highest lane first); the registers in between
    // are named from their lowest lane up.
    const __m128i abcd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state.data()));
    const __m128i efgh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state.data() + 4));
    const __m128i badcFromLow = _mm_shuffle_epi32(abcd, 0xB1);
    const __m128i hgfeFromLow = _mm_shuffle_epi32(efgh, 0x1B);
    __m128i abef = _mm_alignr_epi8(badcFromLow, hgfeFromLow, 8);
    __m128i cdgh = _mm_blend_epi16(hgfeFromLow, badcFromLow, 0xF0);

    for (; count > 0; --count, blocks += 64) {
        const __m128i abefBefore = abef;
        const __m128i cdghBefore = cdgh;
        __m128i w0 =
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks)), byteSwap);
        __m128i w1 = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16)), byteSwap);
        __m128i w2 = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 32)), byteSwap);
        __m128i w3 = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 48)), byteSwap);
        // Sixteen rounds a pass; from the second pass on, each register is
        // made anew from the four before it just before its rounds.
        for (std::size_t t = 0; t < 64; t += 16) {
            if (t > 0) w0 = NextWords(w0, w1, w2, w3);
            FourRounds(abef, cdgh, w0, kRoundConstants + t);
            if (t > 0) w1 = NextWords(w1, w2, w3, w0);
            FourRounds(abef, cdgh, w1, kRoundConstants + t + 4);
            if (t > 0) w2 = NextWords(w2, w3, w0, w1);
            FourRounds(abef, cdgh, w2, kRoundConstants + t + 8);
            if (t > 0) w3 = NextWords(w3, w0, w1, w2);
            FourRounds(abef, cdgh, w3, kRoundConstants + t + 12);
        }
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }

    // Back to A B C D and E F G H, by way of A B E F and G H C D.
    const __m128i abefFromLow = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i ghcdFromLow = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state.data()),
                     _mm_blend_epi16(abefFromLow, ghcdFromLow, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state.data() + 4),
                     _mm_alignr_epi8(ghcdFromLow, abefFromLow, 8));
}

// SHA256RNDS2 and its kin (CPUID leaf 7, EBX bit 29), with SSSE3's PSHUFB and
// PALIGNR and SSE4.1's PBLENDW beside them. (CPUID rather than
// __builtin_cpu_supports, which Clang 14 does not know "sha" in.)
bool HasShaExtensions() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
    if ((ecx & bit_SSSE3) == 0 || (ecx & bit_SSE4_1) == 0) return false;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return false;
    return (ebx & bit_SHA) != 0;
}

#endif

}  // namespace

void Sha256BlocksPortable(Sha256State& state, const std::uint8_t* blocks, std::size_t count) {
    for (; count > 0; --count, blocks += 64) {
        // The message schedule, W0 to W63.
        std::uint32_t w[64];
        for (std::size_t t = 0; t < 16; ++t) w[t] = BigEndianWord(blocks + 4 * t);
        for (std::size_t t = 16; t < 64; ++t)
            w[t] = SmallSigma1(w[t - 2]) + w[t - 7] + SmallSigma0(w[t - 15]) + w[t - 16];

        std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
        for (std::size_t t = 0; t < 64; ++t) {
            const std::uint32_t t1 = h + BigSigma1(e) + Choose(e, f, g) + kRoundConstants[t] + w[t];
            const std::uint32_t t2 = BigSigma0(a) + Majority(a, b, c);
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
        state[5] += f;
        state[6] += g;
        state[7] += h;
    }
}

Sha256Blocks Sha256BlocksOnShaExtensions() {
#if defined(KORVEL_SHA256_SHA_EXTENSIONS)
    static const bool has = HasShaExtensions();
    return has ? &Sha256BlocksShaExtensions : nullptr;
#else
    return nullptr;
#endif
}

Sha256Blocks FastestSha256Blocks() {
    static const Sha256Blocks fastest = [] {
        const Sha256Blocks extensions = Sha256BlocksOnShaExtensions();
        return extensions != nullptr ? extensions : &Sha256BlocksPortable;
    }();
    return fastest;
}

Sha256::Sha256(Sha256Blocks blocks) : blocks_(blocks), state_(kInitialState) {}

void Sha256::Add(std::string_view bytes) {
    if (bytes.empty()) return;
    const auto* in = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t size = bytes.size();
    length_ += size;
    if (pendingSize_ > 0) {
        const std::size_t taken = std::min(size, kBlock - pendingSize_);
        std::memcpy(pending_.data() + pendingSize_, in, taken);
        pendingSize_ += taken;
        in += taken;
        size -= taken;
        if (pendingSize_ < kBlock) return;
        blocks_(state_, pending_.data(), 1);
        pendingSize_ = 0;
    }
    const std::size_t whole = size / kBlock * kBlock;
    if (whole > 0) blocks_(state_, in, whole / kBlock);
    std::memcpy(pending_.data(), in + whole, size - whole);
    pendingSize_ = size - whole;
}

Sha256::Digest Sha256::Finish() {
    // The bytes left, a 1 bit, zeros, and the length in bits as 64 bits
    // big-endian, to the end of one block, or of two where the length does
    // not fit behind the 1 bit in the first.
    std::uint8_t last[2 * kBlock] = {};
    std::memcpy(last, pending_.data(), pendingSize_);
    last[pendingSize_] = 0x80;
    const std::size_t size = pendingSize_ + 1 + 8 <= kBlock ? kBlock : 2 * kBlock;
    const std::uint64_t bits = length_ * 8;
    for (std::size_t i = 0; i < 8; ++i)
        last[size - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
    blocks_(state_, last, size / kBlock);

    Digest digest;
    for (std::size_t i = 0; i < state_.size(); ++i)
        for (std::size_t j = 0; j < 4; ++j)
            digest[4 * i + j] = static_cast<std::uint8_t>(state_[i] >> (24 - 8 * j));

    state_ = kInitialState;
    pendingSize_ = 0;
    length_ = 0;
    return digest;
}

}  // namespace korvel
