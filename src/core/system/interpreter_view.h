#pragma once

// What the core needs to know of an event interpreter: where it runs and who called it. The
// interpreter itself lives in the interpreter library above the core; it derives from this view
// so that the core's records can refer to it and the error path can name its location.

#include <cstdint>

class InterpreterView {
  public:
    virtual ~InterpreterView() = default;
    // -1 when the interpreter runs no map event or no common event.
    virtual int32_t MapEventId() const = 0;
    virtual int32_t CommonEventId() const = 0;
    virtual int32_t CurrentLine() const = 0;
    // The interpreter that called this one, or nullptr.
    virtual const InterpreterView* Caller() const = 0;
    // The child this interpreter runs at the moment (a called event), or nullptr.
    virtual const InterpreterView* RunningChild() const = 0;
};
