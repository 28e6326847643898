#include "support/entry_hook.h"

#include <dirent.h>
#include <dlfcn.h>

#include <utility>

namespace korvel::test {

namespace {
std::function<void(const std::string&)>& Hook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}
}  // namespace

void SetListedEntryHook(std::function<void(const std::string&)> hook) { Hook() = std::move(hook); }

}  // namespace korvel::test

// readdir(3) of this test program: the C library's (or a sanitizer's wrapper
// of it), followed by the hook. Defined in the test executable, it takes the
// place of the library function for the code linked into it.
extern "C" struct dirent* readdir(DIR* dir) {
    using Readdir = struct dirent* (*)(DIR*);
    static const auto next = reinterpret_cast<Readdir>(::dlsym(RTLD_NEXT, "readdir"));
    struct dirent* entry = next(dir);
    auto& hook = korvel::test::Hook();
    if (entry != nullptr && hook) hook(entry->d_name);
    return entry;
}
