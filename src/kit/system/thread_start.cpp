/*
 * Turns a failed thread start into a notice naming what is done instead.
 */
#include "kit/system/thread_start.h"

namespace kit {

void ReportNoThread(WithoutThread instead) {
    SayNotice(NoThreadNotice(instead));
}

}  // namespace kit
