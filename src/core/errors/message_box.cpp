#include "core/errors/message_box.h"

#include <string>

#include "kit/backend/backend.h"

MessageBoxAnswer ShowMessageBox(std::string_view caption, std::string_view text,
                                MessageBoxButtons buttons) {
    const kit::MessageBoxAnswer answer = kit::CurrentBackend().ShowMessageBox(
        std::string(caption), std::string(text),
        buttons == MessageBoxButtons::OkCancel ? kit::MessageBoxButtons::kOkCancel
                                               : kit::MessageBoxButtons::kOk);
    return answer == kit::MessageBoxAnswer::kCancel || answer == kit::MessageBoxAnswer::kNo
               ? MessageBoxAnswer::Cancel
               : MessageBoxAnswer::Ok;
}
