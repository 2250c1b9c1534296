/*
 * Converts UTF-8 text to GBK and accepts the result only if converting it back gives the same
 * text. ConvertTree walks a folder and hands its regular files to ConvertFile, which reads a file
 * whole and passes the bytes to Convert. The first failure stops the run; files written before it
 * stay in place.
 */
#include "tools/GbkConverter.h"

#include "platform/text/TextCodec.h"

#include <fstream>
#include <iterator>
#include <system_error>

using namespace platform;

namespace fs = std::filesystem;

namespace {

void SetError(std::string* error, const std::string& text)
{
    // Callers may pass null when they don't need the reason.
    if (error != nullptr) {
        *error = text;
    }
}

} // namespace

bool GbkConverter::Convert(const std::string& utf8, std::string& gbk, std::string* error)
{
    std::string_view text = utf8;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    // The comparison with text is what detects loss, so the mark has to be gone before this point.
    std::string converted = TextCodec::Utf8ToGbk(text);
    if (TextCodec::GbkToUtf8(converted) != text) {
        // Find the first line that did not survive, to point at it.
        std::size_t line = 1;
        std::size_t start = 0;
        // Each line is converted by itself to find the failing one; text ending at a newline adds
        // no extra empty line.
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) {
                end = text.size();
            }
            const std::string_view piece = text.substr(start, end - start);
            if (TextCodec::GbkToUtf8(TextCodec::Utf8ToGbk(piece)) != piece) {
                break;
            }
            ++line;
            start = end + 1;
        }
        SetError(error, "line " + std::to_string(line) + " is not UTF-8 or has characters without a GBK form");
        return false;
    }
    gbk = std::move(converted);
    return true;
}

bool GbkConverter::ConvertFile(const fs::path& in, const fs::path& out, std::string* error)
{
    // Binary mode on both sides keeps the line endings as they are.
    std::ifstream input(in, std::ios::binary);
    if (!input) {
        SetError(error, "cannot read " + in.string());
        return false;
    }
    const std::string utf8{std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
    std::string gbk;
    std::string reason;
    // Conversion comes before the output is opened, so refused text does not truncate an existing
    // file.
    if (!Convert(utf8, gbk, &reason)) {
        SetError(error, in.string() + ": " + reason);
        return false;
    }
    std::error_code ec;
    if (out.has_parent_path()) {
        // An error here is not reported directly; the write below then fails and reports the path.
        fs::create_directories(out.parent_path(), ec);
    }
    std::ofstream output(out, std::ios::binary | std::ios::trunc);
    output << gbk;
    if (!output.flush()) {
        SetError(error, "cannot write " + out.string());
        return false;
    }
    return true;
}

bool GbkConverter::ConvertTree(const fs::path& in, const fs::path& out, std::string* error)
{
    std::error_code ec;
    for (fs::recursive_directory_iterator it(in, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && !ConvertFile(it->path(), out / it->path().lexically_relative(in), error)) {
            return false;
        }
    }
    // Reached with an error from opening the folder, stepping through it or querying a file's
    // type, since these share ec and end the loop.
    if (ec) {
        SetError(error, "cannot list " + in.string() + ": " + ec.message());
        return false;
    }
    return true;
}
