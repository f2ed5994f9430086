// orvistor-tkprof: formats a SQL trace file into a report (see README.md).
#include "tkprof_report.h"

#include <fstream>
#include <iostream>

namespace {

const char* const kUsage =
    "Usage: orvistor-tkprof tracefile outputfile [sort=(option,...)] [print=n] [sys=yes|no]\n"
    "                       [aggregate=yes|no] [waits=yes|no]\n"
    "  sort options: prscnt prscpu prsela prsdsk prsqry prscu prsmis execnt execpu exeela\n"
    "                exedsk exeqry execu exerow exemis fchcnt fchcpu fchela fchdsk fchqry\n"
    "                fchcu fchrow\n";

} // namespace

int main(int argc, char** argv) {
    // These are the arguments after the program name. If there are none, only the usage text is
    // printed and the exit status is 1.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << kUsage;
        return 1;
    }
    orv::tkprof::Arguments a;
    // A non-empty string from parseArguments is the error message. Bad arguments exit with 1, a
    // trace that cannot be opened with 2, and an output that cannot be written with 3.
    if (const std::string e = orv::tkprof::parseArguments(args, a); !e.empty()) {
        std::cerr << "orvistor-tkprof: " << e << "\n" << kUsage;
        return 1;
    }
    // Notes are warnings about ignored parameters and do not stop the run.
    for (const std::string& n : a.notes)
        std::cerr << "orvistor-tkprof: " << n << "\n";
    std::ifstream in(a.traceFile, std::ios::binary);
    if (!in) {
        std::cerr << "orvistor-tkprof: could not open trace file " << a.traceFile << "\n";
        return 2;
    }
    const orv::tkprof::Trace trace = orv::tkprof::readTrace(in, a.aggregate);
    a.report.traceName = a.traceFile;
    const std::string report = orv::tkprof::formatReport(trace, a.report);
    std::ofstream out(a.outputFile, std::ios::binary | std::ios::trunc);
    // The output file is opened only after the whole report is built, so a trace that cannot be
    // opened leaves no output file behind. The flush makes a late write failure show in the exit
    // status.
    if (!out || !(out << report) || !out.flush()) {
        std::cerr << "orvistor-tkprof: could not write output file " << a.outputFile << "\n";
        return 3;
    }
    return 0;
}
