/*
 * Parses the tarnwick command line with CLI11 into exactly one of two subcommands and runs it,
 * writing results to out and errors to err. build calls BuildSetup and prints a one-line summary.
 * inspect calls InspectSetupFile and prints the report as text or JSON. Each path ends in an exit
 * code: 0 for success, 1 for failure, 2 for a bad command line.
 */
#include "cli.h"

#include <CLI/CLI.hpp>

#include "build_error.h"
#include "setup_report.h"
#include "setup_writer.h"

namespace {

int RunBuild(const std::string& project, const std::string& output, const std::string& stub,
             std::ostream& out, std::ostream& err) {
    try {
        // An empty --stub means the default stub path.
        std::filesystem::path stubPath = stub.empty() ? DefaultStubPath() : std::filesystem::path(stub);
        BuildSummary s = BuildSetup(project, output, stubPath);
        out << output << ": " << s.outputSize << " bytes (stub " << s.stubSize << ", "
            << s.tree.files << (s.tree.files == 1 ? " file" : " files") << " and " << s.tree.folders
            << (s.tree.folders == 1 ? " folder" : " folders") << " in " << s.groups
            << (s.groups == 1 ? " group" : " groups") << ", " << s.tree.installedSize
            << " bytes to install, script of " << s.records
            << (s.records == 1 ? " record" : " records") << ")\n";
        return 0;
    } catch (const BuildError& e) {
        // BuildError messages already begin with their file, so they are printed as they are; any
        // other exception is prefixed with the output path.
        err << e.what() << "\n";
    } catch (const std::exception& e) {
        err << output << ": internal error: " << e.what() << "\n";
    }
    return 1;
}

int RunInspect(const std::string& file, bool json, std::ostream& out, std::ostream& err) {
    InspectReport r = InspectSetupFile(file);
    // A file that is not a setup at all yields no report, only the reason.
    if (!r.notASetup.empty()) {
        err << file << ": " << r.notASetup << "\n";
        return 1;
    }
    // The replace handler substitutes invalid UTF-8 in strings instead of throwing while dumping.
    if (json)
        out << InspectToJson(r).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
            << "\n";
    else
        out << FormatInspectText(r);
    // A damaged setup still prints its full report, then lists every problem on one line joined by
    // "; " and exits with 1.
    if (r.problems.empty()) return 0;
    std::string line = file + ": damaged: ";
    for (size_t i = 0; i < r.problems.size(); ++i) line += (i ? "; " : "") + r.problems[i];
    err << line << "\n";
    return 1;
}

}  // namespace

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"Tarnwick setup builder"};
    app.require_subcommand(1);
    app.set_version_flag("--version", "tarnwick 0.1");

    std::string project, output, stub;
    CLI::App* build = app.add_subcommand("build", "build a setup executable from a project file");
    build->add_option("project", project, "project file (TOML)")->required();
    build->add_option("-o,--output", output, "setup executable to write")->required();
    build->add_option("--stub", stub, "stub to use (default: tarnwick-stub.exe beside tarnwick)");

    std::string file;
    bool json = false;
    CLI::App* inspect = app.add_subcommand("inspect", "show what a setup executable holds");
    inspect->add_option("file", file, "setup executable")->required();
    inspect->add_flag("--json", json, "print one JSON document");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // app.exit prints the help, the version or the parse error, and returns 0 for help and
        // version, so only real parse errors become 2.
        int code = app.exit(e, out, err);
        return code == 0 ? 0 : 2;
    }
    // require_subcommand(1) ensures exactly one subcommand was given, so anything that is not
    // build is inspect.
    if (*build) return RunBuild(project, output, stub, out, err);
    return RunInspect(file, json, out, err);
}
