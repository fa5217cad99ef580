// Finds the source texts the desktop program hands to its translator, by
// reading its C++ sources: literals given to `tr`, `tr_args` and to every
// function that passes one of its parameters on to a translating function
// (the local `t`, the settings rows, the pickers...), found to a fixed point.
// A named constant or a function that returns only literals, handed over
// whole, counts with its literals.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace quillery::testing {

struct SourceFile {
    std::string path;
    std::string content;
};

struct SourceText {
    std::string text;
    std::string path;
    std::size_t line = 0;
};

std::vector<SourceText> translated_source_texts(const std::vector<SourceFile>& files);

// The literals handed whole to a call of one of `sinks` (functions that put
// a text on the screen as it is) that is not a translating helper.
std::vector<SourceText> literals_handed_to(const std::vector<SourceFile>& files, const std::set<std::string>& sinks);

// Every literal inside the parentheses of a call to one of `callees`, at any
// depth: what an error is made of, its causes and context included.
std::vector<SourceText> literals_within_calls_to(const std::vector<SourceFile>& files,
                                                const std::set<std::string>& callees);

// Every string literal of a file (adjacent literals joined), comments and
// preprocessor lines left out.
std::vector<SourceText> string_literals(const SourceFile& file);

// Every `.h` and `.cpp` file under a folder, in path order.
std::vector<SourceFile> read_source_tree(const std::string& root);

}  // namespace quillery::testing
