#include "tests/support/cli_runner.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "tests/support/temp_dir.hpp"

extern char **environ;

namespace orva::test {

std::vector<std::string> run_cli_output(const CliRun &run, const std::vector<std::string> &lines,
                                        const std::vector<std::string> &extra_args,
                                        const std::filesystem::path &working_dir) {
    TempDir io("orva-cli-io");
    const auto input = io / "in.txt";
    const auto output = io / "out.txt";
    {
        std::ofstream in(input, std::ios::binary);
        for (const auto &line : lines)
            in << line << '\n';
    }
    std::map<std::string, std::string> env;
    for (char **e = environ; *e; ++e) {
        std::string entry = *e;
        const auto eq = entry.find('=');
        if (eq != std::string::npos)
            env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto &[k, v] : run.environment)
        env[k] = v;

    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        if (!working_dir.empty() && chdir(working_dir.c_str()) != 0)
            _exit(126);
        std::freopen(input.c_str(), "rb", stdin);
        std::freopen(output.c_str(), "wb", stdout);
        std::vector<std::string> entries;
        for (const auto &[k, v] : env)
            entries.push_back(k + "=" + v);
        std::vector<char *> envp;
        for (auto &e : entries)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string cli = ORVA_CLI_PATH, project = run.project_root.string(), data = run.data_root.string();
        std::string json = "--json", p = "--project-root", d = "--data-root";
        std::vector<std::string> args{cli, json, p, project, d, data};
        args.insert(args.end(), extra_args.begin(), extra_args.end());
        std::vector<char *> argv;
        for (auto &arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execve(cli.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("orva-cli failed with status " + std::to_string(status));

    std::vector<std::string> written;
    std::ifstream out(output);
    std::string line;
    while (std::getline(out, line))
        written.push_back(line);
    return written;
}

std::vector<std::string> run_cli_json(const CliRun &run, const std::vector<std::string> &lines,
                                      const std::filesystem::path &working_dir) {
    std::vector<std::string> replies;
    for (const auto &line : run_cli_output(run, lines, {}, working_dir)) {
        const auto object = nlohmann::json::parse(line);
        replies.push_back(object.contains("reply") ? object["reply"].get<std::string>()
                                                   : "error: " + object["error"].get<std::string>());
    }
    return replies;
}

} // namespace orva::test
