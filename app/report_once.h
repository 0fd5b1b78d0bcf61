#pragma once

// A failure the user has to fix is reported once, and again only after the
// thing has worked in between: never once per received line or timer tick.
class ReportOnce
{
public:
    // True when this failure is to be reported now.
    bool failed()
    {
        const bool report = !reported_;
        reported_ = true;
        return report;
    }
    // It worked (or the user changed what failed): the next failure counts.
    void reset() { reported_ = false; }

private:
    bool reported_ = false;
};
