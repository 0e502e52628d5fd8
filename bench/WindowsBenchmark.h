#pragma once

#include <QApplication>

#include <benchmark/benchmark.h>

// What the benchmarks that build the program's windows share: the windows built and painted
// off screen, as the widget tests do, unless the run names another platform; the application
// object; and Google Benchmark's own options taken from the command line.
class WindowsBenchmark
{
public:
    WindowsBenchmark(int &argc, char **argv)
        : m_application((offscreenUnlessNamed(), argc), argv)
    {
        benchmark::Initialize(&argc, argv);
    }

private:
    static void offscreenUnlessNamed()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    QApplication m_application;
};
