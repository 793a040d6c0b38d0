#pragma once

// Two ways of doing the same work measured by turns, so that a change of the shared machine's load
// or state falls on both alike rather than on whichever ran at the wrong moment: the work is cut
// into blocks, each block done one way and then the other (the order swapped from block to block
// and from pass to pass), after warm-up passes that are not counted. Each way's figure is then the
// fastest of its passes (the median and the slowest beside it), and the ratio that of the fastest.
// The thread's CPU time of each pass is kept beside its wall time: where the wall time of a pass
// grows and its CPU time does not, the machine (other processes) took the time, not the work. So
// are its page faults: a way that faults in fresh memory all the time pays more when the machine's
// memory is full of other files and has to be reclaimed first.

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include <sys/resource.h>

class ImWechsel
{
public:
    // a(pass, block) and b(pass, block) do one block and give its ms; pass is negative for a
    // warm-up pass. Passes 0 .. zaehlen-1 are counted. vorA(pass, block), outside every figure,
    // sets up what a block of a starts from.
    template <typename A, typename B, typename VorA = void (*)(int, int)>
    static ImWechsel messen(
        int bloecke, int aufwaermen, int zaehlen, A &&a, B &&b, VorA &&vorA = [](int, int) {})
    {
        ImWechsel m;
        for (int p = -aufwaermen; p < zaehlen; ++p) {
            double msA = 0, msB = 0, cpuA = 0, cpuB = 0, fehlA = 0, fehlB = 0;
            const auto einmal = [](auto &&f, int p, int k, double &ms, double &cpu, double &fehl) {
                const double c = cpuMs(), s = seitenfehler();
                ms += f(p, k);
                cpu += cpuMs() - c;
                fehl += seitenfehler() - s;
            };
            for (int k = 0; k < bloecke; ++k)
                if ((p + aufwaermen + k) % 2 == 0) {
                    vorA(p, k);
                    einmal(a, p, k, msA, cpuA, fehlA);
                    einmal(b, p, k, msB, cpuB, fehlB);
                } else {
                    einmal(b, p, k, msB, cpuB, fehlB);
                    vorA(p, k);
                    einmal(a, p, k, msA, cpuA, fehlA);
                }
            if (p < 0) {
                m.warmA.push_back(msA);
                m.warmB.push_back(msB);
                m.warmCpuA.push_back(cpuA);
                m.warmCpuB.push_back(cpuB);
            } else {
                m.a.push_back(msA);
                m.b.push_back(msB);
                m.cpuA.push_back(cpuA);
                m.cpuB.push_back(cpuB);
                m.fehlerA.push_back(fehlA);
                m.fehlerB.push_back(fehlB);
            }
        }
        return m;
    }

    // The index of the fastest pass of a figure list (0 for none).
    static int schnellsterDurchgang(const std::vector<double> &v)
    {
        return v.empty() ? 0 : int(std::min_element(v.begin(), v.end()) - v.begin());
    }
    static double schnellste(const std::vector<double> &v)
    {
        return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
    }
    static double langsamste(const std::vector<double> &v)
    {
        return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
    }
    static double median(std::vector<double> v)
    {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    // "12.3 ms (median 12.9, up to 14.1; 5 passes)", up to ten passes also in their order
    // ("12.3 ms (median 12.9, up to 14.1; passes 14.1 12.9 12.3 13.0 12.5)"), which shows whether
    // a side grows slower over the run (its work changes) or swings (the machine does).
    static std::string text(const std::vector<double> &v)
    {
        char buf[128];
        std::snprintf(buf, sizeof buf, "%.1f ms (median %.1f, up to %.1f; ", schnellste(v), median(v),
                      langsamste(v));
        std::string t = buf;
        if (v.size() > 10)
            return t + std::to_string(v.size()) + " passes)";
        t += "passes";
        for (double ms : v) {
            std::snprintf(buf, sizeof buf, " %.1f", ms);
            t += buf;
        }
        return t + ")";
    }

    // The calling thread's CPU time so far.
    static double cpuMs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }

    // The calling thread's page faults so far.
    static double seitenfehler()
    {
        rusage r{};
        getrusage(RUSAGE_THREAD, &r);
        return double(r.ru_minflt + r.ru_majflt);
    }

    // "wall 12.3-14.1 ms, CPU 11.9-12.2 ms, 310-340 page faults" over the passes of one way.
    static std::string wandUndCpu(const std::vector<double> &wand, const std::vector<double> &cpu,
                                  const std::vector<double> &fehler)
    {
        char buf[160];
        std::snprintf(buf, sizeof buf, "wall %.1f-%.1f ms, CPU %.1f-%.1f ms, %.0f-%.0f page faults",
                      schnellste(wand), langsamste(wand), schnellste(cpu), langsamste(cpu),
                      schnellste(fehler), langsamste(fehler));
        return buf;
    }
    std::string wandUndCpuA() const { return wandUndCpu(a, cpuA, fehlerA) + warm(warmA, warmCpuA); }
    std::string wandUndCpuB() const { return wandUndCpu(b, cpuB, fehlerB) + warm(warmB, warmCpuB); }

    // " (first, not counted: wall 20.1 ms, CPU 19.8 ms)": the first pass pays what the later ones
    // find ready (first visits, caches, statements).
    static std::string warm(const std::vector<double> &wand, const std::vector<double> &cpu)
    {
        if (wand.empty() || cpu.empty())
            return {};
        char buf[96];
        std::snprintf(buf, sizeof buf, " (first, not counted: wall %.1f ms, CPU %.1f ms)", wand.front(),
                      cpu.front());
        return buf;
    }

    bool gemessen() const { return !a.empty() && schnellste(b) > 0; }
    double quotient() const { return gemessen() ? schnellste(a) / schnellste(b) : 0; }
    // The medians' ratio, which one lucky pass of either side moves less than the fastest's.
    double quotientDerMediane() const { return gemessen() && median(b) > 0 ? median(a) / median(b) : 0; }

    std::vector<double> a, b;                             // wall ms of each counted pass, per way
    std::vector<double> cpuA, cpuB;                       // the thread's CPU ms of the same passes
    std::vector<double> fehlerA, fehlerB;                 // and its page faults
    std::vector<double> warmA, warmB, warmCpuA, warmCpuB; // the passes not counted
};
