// The stand-in program of the Windows sandbox: copied under each recorded program's name, it
// appends its arguments, as the command line gave them, to the log its ".stand-in" file names.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "orva/platform/environment.hpp"

int main(int argc, char **argv) {
    auto settings_file = orva::platform::executable_path();
    settings_file.replace_extension(".stand-in");
    std::ifstream in(settings_file, std::ios::binary);
    std::string log, code;
    std::getline(in, log);
    std::getline(in, code);
    const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    const auto arguments = orva::platform::program_arguments(argc, argv);
    std::string record = std::to_string(arguments.size() - 1) + '\0';
    for (std::size_t i = 1; i < arguments.size(); ++i)
        record += arguments[i] + '\0';
    std::ofstream(log, std::ios::binary | std::ios::app) << record;
    std::fwrite(output.data(), 1, output.size(), stdout);
    return code.empty() ? 0 : std::stoi(code);
}
