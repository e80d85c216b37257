/*
 * Runs only to raise the error screen with two looked-up messages and the current processing
 * location, then reports the command finished so the interpreter moves on.
 */
#include "commands/voice_command.h"

#include "core/errors/error_screen.h"
#include "core/errors/processing_location.h"
#include "messages/message_dictionary.h"

bool VoiceCommand(Game_EventInterpreter&) {
    ShowErrorScreen(
        true,
        LookupMessageText("【合成音声】＜エラー＞ ZORV RPGエディターVer2.00より、合成音声"
                          "機能は使用できなくなりました。"),
        LookupMessageText("この処理は実行されません。"), FormatProcessingLocation());
    return true;
}
