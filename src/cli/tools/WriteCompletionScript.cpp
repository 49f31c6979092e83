// Writes the runner's bash completion: the script's template with the
// options, commands, fields and option values of the runner's own tables in
// place of its @WORDS@ line, so that the shell offers what the runner takes.
// The template itself names no option.
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "CommandInfo.h"
#include "FormControls.h"
#include "OptionTable.h"
#include "Options.h"
#include "Quoting.h"

namespace {

using tavo::cli::ValueCompletion;

// Words as one bash word, a quote inside them escaped.
std::string Quoted(std::string_view words) { return tavo::support::QuoteForShell(words); }

// Puts one space before every word but the first, so a list never starts or ends with a space.
void Append(std::string& list, std::string_view word) {
    if (!list.empty()) list += ' ';
    list += word;
}

// Builds the bash assignments that take the @WORDS@ line's place: every option name, the options
// grouped by what their value completes to, the command captions, the text fields, and each
// option's fixed value words as an associative array.
std::string Words() {
    // operator[] makes an empty list for a completion kind no option uses, so each variable below
    // is still written, as an empty quoted word.
    std::map<ValueCompletion, std::string> byCompletion;
    std::string options;
    std::string optionWords;
    for (const auto& option : tavo::cli::RunnerOptions()) {
        Append(options, option.name);
        Append(byCompletion[option.completes], option.name);
        if (option.words.empty()) continue;
        std::string words;
        for (const std::string_view word : option.words) Append(words, word);
        // One array entry per option that has fixed words: an option with the words a and b adds
        // its quoted name in brackets, then = and the quoted words "a b".
        optionWords += " [" + Quoted(option.name) + "]=" + Quoted(words);
    }
    std::string commands;
    for (const auto& command : tavo::operations::CommandTable()) Append(commands, command.caption);
    std::string fields;
    for (const auto& control : tavo::form::FormControls()) {
        if (!tavo::form::IsTextField(control.kind)) continue;
        // Each text field adds both its name and its numeric id, so either can be completed.
        Append(fields, control.name);
        Append(fields, std::to_string(control.id));
    }
    std::ostringstream out;
    out << "_tavoRelixCli_options=" << Quoted(options) << "\n"
        << "_tavoRelixCli_flag_options=" << Quoted(byCompletion[ValueCompletion::None]) << "\n"
        << "_tavoRelixCli_file_options=" << Quoted(byCompletion[ValueCompletion::File]) << "\n"
        << "_tavoRelixCli_field_options=" << Quoted(byCompletion[ValueCompletion::Field]) << "\n"
        << "_tavoRelixCli_field_file_options="
        << Quoted(byCompletion[ValueCompletion::FieldThenFile]) << "\n"
        << "_tavoRelixCli_profile_options=" << Quoted(byCompletion[ValueCompletion::Profile])
        << "\n"
        << "_tavoRelixCli_commands=" << Quoted(commands) << "\n"
        << "_tavoRelixCli_fields=" << Quoted(fields) << "\n"
        << "declare -gA _tavoRelixCli_option_words=(" << optionWords << " )\n";
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly two arguments, the template and the output path; anything else is a usage error with
    // status 2.
    if (argc != 3) {
        std::cerr << "usage: WriteCompletionScript TEMPLATE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream script;
    std::string line;
    bool placed = false;
    // Every copied line gets a newline, including a last line that had none in the template.
    while (std::getline(in, line)) {
        if (line == "@WORDS@") {
            script << Words();
            placed = true;
        } else {
            script << line << "\n";
        }
    }
    // A template that cannot be opened or read never reaches end of file, so it ends here with
    // status 1, and the output is not touched.
    if (!in.eof() || !placed) {
        std::cerr << argv[1] << ": cannot be read, or has no @WORDS@ line\n";
        return 1;
    }
    // Opened only once the whole script is built, so a failure above leaves an existing output
    // file as it was.
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << script.str();
    // flush returns the stream, whose state tells whether any write failed.
    return out.flush() ? 0 : 1;
}
