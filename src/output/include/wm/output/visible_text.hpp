#pragma once
// Text from a server, an agent or a file, made safe for a terminal. Host
// names, messages and file contents can hold escape sequences that clear the
// screen or set the window title, line feeds that forge table rows and
// bidirectional overrides that make a text read differently than it is. Every
// table cell, detail line, one-line message and error report shows such text
// through these functions; `-o json` and files written on request keep the
// bytes.
//
// Shown as visible escapes:
//   tab, line feed, carriage return  \t \n \r
//   other C0 controls and DEL        \x1b, \x00, \x7f (two lower-case hex digits)
//   C1 controls U+0080..U+009F       \u{9b}
//   bidirectional embeddings, overrides and isolates
//     U+202A..U+202E, U+2066..U+2069 \u{202e}
//   bytes that are not UTF-8         \xff, one escape per byte
// Everything else, a backslash included, is kept, so a text that needs no
// escape comes back unchanged and escaping an escaped text changes nothing.
//
// Our own texts (headers, labels, fixed words) hold none of these characters;
// a line may therefore be escaped whole, our words and the outside text
// together, as long as our own line ends are added afterwards.

#include <cstddef>
#include <string>
#include <string_view>

namespace wm::output {

struct OutputContext;

// The text with every character of the list above escaped: one line.
std::string visible_text(std::string_view text);
void append_visible_text(std::string& out, std::string_view text);

// The same for a block of lines shown as it is (a configuration file): line
// feeds and tabs are kept, and a carriage return right before a line feed.
std::string visible_lines(std::string_view text);

// A block of lines read as text rather than checked byte by byte (the text
// of a page): line feeds and tabs are kept, and every other character of the
// list above, a carriage return included, becomes U+FFFD, as does each
// sequence of bytes that is not UTF-8.
std::string lines_with_controls_replaced(std::string_view text);

// File text (a configuration file, a diff, an environment file) bound for
// standard output: as it is to a pipe or a file, so that it can be saved or
// applied; on a terminal visible_lines(text).
std::string file_text_for_stdout(const OutputContext& ctx, std::string_view text);

// The width of visible_text(text) in characters (Unicode scalar values), the
// unit in which table columns are measured.
std::size_t visible_width(std::string_view text);

}  // namespace wm::output
