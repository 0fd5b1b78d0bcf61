/*
 * Writes single lines to standard output or standard error, converting each to the local 8-bit
 * encoding and flushing it at once.
 */
#include "console.h"

#include <cstdio>

namespace sim {

namespace {

void write_line(std::FILE *stream, const QString &line)
{
    std::fputs(line.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

} // namespace

void print_line(const QString &line)
{
    write_line(stdout, line);
}

void print_note(const QString &line)
{
    write_line(stderr, line);
}

} // namespace sim
