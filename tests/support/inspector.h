#pragma once

#include "app/telvista.h"
#include "status/sentence_table.h"

// What tests may look at inside a main window; they change it only through
// its slots and handlers.
class TelvistaInspector
{
public:
    explicit TelvistaInspector(telvista &window) : window_(window) {}

    SentenceTable &sentences() const { return *window_.sentence_table; }

private:
    telvista &window_;
};
