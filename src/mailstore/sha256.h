#pragma once

// SHA-256 (FIPS 180-4), fed piece by piece: the hash that names each letter
// in korvel-cli's mail (its Message-ID). The 64-byte blocks go to a block
// function: the processor's SHA instructions where this build and the
// processor have them (x86-64), plain C++ everywhere else. Both give the same
// digest, bit for bit.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korvel {

// The eight words of the hash between blocks, H0 to H7.
using Sha256State = std::array<std::uint32_t, 8>;

// Hashes the `count` 64-byte blocks at `blocks`, one after the other, into
// `state`.
using Sha256Blocks = void (*)(Sha256State& state, const std::uint8_t* blocks, std::size_t count);

// The block function in plain C++, for every processor.
void Sha256BlocksPortable(Sha256State& state, const std::uint8_t* blocks, std::size_t count);

// The block function on the SHA extensions of x86-64, or null where the
// processor lacks them or this build does not know them.
Sha256Blocks Sha256BlocksOnShaExtensions();

// The fastest block function this processor runs, chosen once.
Sha256Blocks FastestSha256Blocks();

class Sha256 {
public:
    using Digest = std::array<std::uint8_t, 32>;

    explicit Sha256(Sha256Blocks blocks = FastestSha256Blocks());

    // Adds `bytes` after those added before. The whole blocks among them are
    // hashed in one call of the block function, straight from `bytes`; only
    // what is left of a block waits here for the next bytes.
    void Add(std::string_view bytes);

    // The digest of every byte added since the start or the last Finish,
    // after which the hash starts again from no bytes.
    Digest Finish();

private:
    static constexpr std::size_t kBlock = 64;

    Sha256Blocks blocks_;
    Sha256State state_;
    std::array<std::uint8_t, kBlock> pending_{};
    std::size_t pendingSize_ = 0;
    std::uint64_t length_ = 0;
};

}  // namespace korvel
