/*
 * Reports a pattern number beyond a picture's cells on the error screen.
 */
#include "presentation/pictures/picture_errors.h"

#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/errors/processing_location.h"
#include "messages/message_dictionary.h"

bool CheckPatternFits(const Picture& p) {
    // A picture with no cells always passes, and so does a pattern equal to the cell count.
    // Otherwise the function shows the error and returns false.
    if (p.Cells.empty() || p.Pattern <= int32_t(p.Cells.size())) return true;
    ShowErrorScreen(true,
                    FormatMessageText(
                        LookupMessageText(
                            "ｴﾗｰ【ピクチャ】パターン番号が大きすぎます！ >ID%d パターン%d(Max%d)"),
                        {p.Number, p.Pattern, int32_t(p.Cells.size())}),
                    LookupMessageText("※ディレイが設定されていた場合は、↓の位置とは異なります"),
                    FormatProcessingLocation());
    return false;
}
