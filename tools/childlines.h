#pragma once
// The line protocol of the small programs the kill tests run: each event is one line on
// standard output; in stepping mode the program then waits for a line on standard input,
// so the test can kill it at exactly that point.

#include <QString>

#include <cstdio>
#include <iostream>
#include <string>

namespace childlines {

inline bool stepping = false;

inline void say(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (stepping) {
        std::string go;
        std::getline(std::cin, go);
    }
}

} // namespace childlines
