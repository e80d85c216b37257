#pragma once

// Message boxes without owner window: the start-up failures and the load errors that the
// runtime shows before (or outside) its own screen. Texts are UTF-8; the caller has already
// looked them up in the message dictionary where that is asked for. The kit's backend shows
// the box (the headless backend records it, which is how tests see it).

#include <string_view>

enum class MessageBoxButtons { Ok, OkCancel };
enum class MessageBoxAnswer { Ok, Cancel };

// After a signal asked the player to stop, no one is there to answer: the box is also written
// to the error log, and the kit answers it without waiting (the escape answer).
MessageBoxAnswer ShowMessageBox(std::string_view caption, std::string_view text,
                                MessageBoxButtons buttons);
