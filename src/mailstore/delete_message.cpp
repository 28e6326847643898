#include "delete_message.h"

#include "errors.h"
#include "file_system.h"
#include "message_summary.h"

namespace korvel {

void DeleteMessageFile(const std::string& listedDirectory, const std::string& number) {
    // Whatever went wrong (already gone, read-only, a name that is not a
    // plain file here), the user is told the same.
    if (number.empty() || !DeleteRegularFile(listedDirectory, MessageFileName(number))) {
        throw GeneralError("File not Found");
    }
}

}  // namespace korvel
