/*
 * Turns a scenario text into a list of steps and a world of rooms, or into an error message.
 * ParseFile and Parse take UTF-8, ParseGbk takes GBK, and all lead to ParseText, which converts
 * and checks each line and feeds its first word and the rest to Parser. Parser writes straight
 * into the scenario's own steps and world. A fault is thrown by Fail and caught in ParseText, so a
 * half-filled scenario is never handed out. Finish must come after the last line, as room names
 * are resolved there.
 */
#include "testserver/Scenario.h"

#include "platform/text/TextCodec.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace testserver {
using namespace ::platform;

namespace {

// Carries only the reason; the line number is added where it is caught.
struct ParseError {
    std::string message;
};

[[noreturn]] void Fail(const std::string& why)
{
    throw ParseError{why};
}

// Error texts quote the file's own (UTF-8) words.
std::string Quote(const std::string& gbk)
{
    return "'" + TextCodec::GbkToUtf8(gbk) + "'";
}

std::string Trim(const std::string& s)
{
    // The carriage return is in the set so that files with CRLF line ends parse the same.
    std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    std::size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int ParseByte(const std::string& word)
{
    if (word.size() != 2 || HexDigit(word[0]) < 0 || HexDigit(word[1]) < 0)
        Fail("bad hex byte " + Quote(word));
    // "4a" gives 4 * 16 + 10 = 74.
    return HexDigit(word[0]) * 16 + HexDigit(word[1]);
}

int ParseCount(const std::string& word, int min, int max)
{
    // Nine digits at most keep stoi within int (999999999), and a sign is refused as a non-digit.
    if (word.empty() || word.size() > 9 || word.find_first_not_of("0123456789") != std::string::npos)
        Fail("bad number " + Quote(word));
    int v = std::stoi(word);
    if (v < min || v > max)
        Fail("number " + word + " out of range " + std::to_string(min) + ".." + std::to_string(max));
    return v;
}

// \t \n \\ \xHH; the second byte of a double-byte character is never an escape.
std::string Unescape(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (TextCodec::CharLength(text, i) == 2) {
            out += c;
            out += text[++i];
            continue;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i == text.size())
            Fail("'\\' at the end of the line");
        switch (text[i]) {
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case '\\': out += '\\'; break;
        case 'x':
            // i stands on the x: in "\x41" that is 1, so the digits are at 2 and 3. Skipping 2
            // leaves the loop's own step to pass the last digit.
            if (i + 2 >= text.size())
                Fail("\\x needs two hex digits");
            out += static_cast<char>(ParseByte(text.substr(i + 1, 2)));
            i += 2;
            break;
        default: Fail(std::string("unknown escape '\\") + text[i] + "'");
        }
    }
    return out;
}

void SplitWord(const std::string& line, std::string& word, std::string& rest)
{
    // A GBK second byte is 0x40 or above, so cutting at a blank cannot split a character. "split 3
    // a b" gives "split" and "3 a b", inner blanks kept.
    std::size_t sp = line.find_first_of(" \t");
    word = line.substr(0, sp);
    rest = sp == std::string::npos ? std::string() : Trim(line.substr(sp));
}

std::string NeedText(const std::string& word, const std::string& rest)
{
    // Lines were trimmed before this, so a text that must end in a blank has to write it as \x20.
    if (rest.empty())
        Fail(word + " needs a text");
    return Unescape(rest);
}

// Reads lines in order and keeps what they depend on: the open block, the current timeout and the
// room names still to be checked. Once a block is open it is replaced by the next but never
// closed, so steps must come before the first login, who or room.
class Parser {
public:
    Parser(std::vector<Scenario::Step>& steps, World& world) : steps_(steps), world_(world) {}

    void Line(const std::string& word, const std::string& rest, int lineNo)
    {
        // Set before anything can fail, since the error message takes its line from here.
        line_ = lineNo;
        if (word == "login" || word == "who" || word == "room") {
            OpenBlock(word, rest);
            return;
        }
        if (block_)
            BlockLine(word, rest);
        else
            StepLine(word, rest);
    }

    void Finish()
    {
        // Checked at the end so that an exit or the world step may name a room defined further
        // down; line_ goes back to the place of the reference for the message.
        for (const auto& [line, name] : roomRefs_) {
            line_ = line;
            if (!world_.FindRoom(name))
                Fail("unknown room " + Quote(name));
        }
        // A file of blocks alone needs no world step: one is added that enters the first room.
        if (steps_.empty() && !world_.Empty()) {
            Scenario::Step s;
            s.op = Scenario::Op::EnterWorld;
            s.data = world_.FirstRoom();
            steps_.push_back(s);
        }
    }

    int CurrentLine() const { return line_; }
    void SetLine(int line) { line_ = line; }

private:
    void Add(Scenario::Op op, std::string data = {}, int number = 0)
    {
        Scenario::Step s;
        s.op = op;
        s.line = line_;
        s.data = std::move(data);
        s.number = number;
        // Each step keeps the timeout in force when it was read, so a timeout line changes only
        // the steps after it.
        s.timeout = timeout_;
        steps_.push_back(std::move(s));
    }

    void NoArgs(const std::string& word, const std::string& rest)
    {
        if (!rest.empty())
            Fail(word + " takes no arguments");
    }

    std::vector<std::string> Words(const std::string& rest)
    {
        std::istringstream in(rest);
        std::vector<std::string> w;
        for (std::string s; in >> s;)
            w.push_back(s);
        return w;
    }

    void StepLine(const std::string& word, const std::string& rest)
    {
        using Op = Scenario::Op;
        // EnterWorld stays the last step; only blocks may follow it.
        if (inWorld_)
            Fail(word + " after the world step");
        if (word == "send") {
            Add(Op::Send, NeedText(word, rest));
        } else if (word == "scrambled") {
            Add(Op::Scrambled, NeedText(word, rest));
        } else if (word == "plain") {
            Add(Op::Raw, NeedText(word, rest));
        } else if (word == "hex") {
            std::string bytes;
            for (const auto& w : Words(rest))
                bytes += static_cast<char>(ParseByte(w));
            if (bytes.empty())
                Fail("hex needs bytes");
            Add(Op::Raw, bytes);
        } else if (word == "fill") {
            auto w = Words(rest);
            if (w.size() != 2)
                Fail("fill needs a count and a hex byte");
            int n = ParseCount(w[0], 1, 1 << 20);
            Add(Op::Raw, std::string(static_cast<std::size_t>(n), static_cast<char>(ParseByte(w[1]))));
        } else if (word == "split") {
            std::string size, text;
            SplitWord(rest, size, text);
            int n = ParseCount(size, 1, 1 << 20);
            Add(Op::Split, NeedText(word, text), n);
        } else if (word == "expect") {
            if (rest.empty())
                Fail("expect needs a pattern");
            // The pattern is stored without Unescape, because its backslashes belong to the
            // regular expression.
            Add(Op::Expect, rest);
            try {
                steps_.back().pattern = std::make_shared<LinePattern>(rest);
            } catch (const std::regex_error& e) {
                // Turned into a ParseError, as ParseText catches nothing else.
                Fail("bad pattern " + Quote(rest) + ": " + e.what());
            }
        } else if (word == "timeout") {
            timeout_ = std::chrono::milliseconds(ParseCount(rest, 1, 600000));
        } else if (word == "pause") {
            Add(Op::Pause, {}, ParseCount(rest, 0, 600000));
        } else if (word == "close") {
            NoArgs(word, rest);
            Add(Op::Close);
        } else if (word == "world") {
            auto w = Words(rest);
            if (w.size() != 1)
                Fail("world needs one room name");
            inWorld_ = true;
            roomRefs_.emplace_back(line_, w[0]);
            Add(Op::EnterWorld, w[0]);
        } else {
            Fail("unknown command " + Quote(word));
        }
    }

    void OpenBlock(const std::string& word, const std::string& rest)
    {
        // Cleared first, so that exit lines are refused in a login or who block.
        exits_ = nullptr;
        if (word == "room") {
            auto w = Words(rest);
            if (w.size() != 1)
                Fail("room needs one name");
            World::Room* room = world_.AddRoom(w[0]);
            if (!room)
                Fail("room " + Quote(w[0]) + " defined twice");
            // Both pointers lead into the room just added and are replaced when another block
            // opens.
            block_ = &room->records;
            exits_ = &room->exits;
            return;
        }
        NoArgs(word, rest);
        std::vector<std::string>& target = word == "login" ? world_.login : world_.who;
        // The flags catch a second block after an empty one, which the emptiness of the vector
        // cannot show.
        if (!target.empty() || (word == "login" ? seenLogin_ : seenWho_))
            Fail(word + " defined twice");
        (word == "login" ? seenLogin_ : seenWho_) = true;
        block_ = &target;
    }

    void BlockLine(const std::string& word, const std::string& rest)
    {
        if (word == "send") {
            block_->push_back(NeedText(word, rest));
        } else if (word == "exit") {
            if (!exits_)
                Fail("exit outside a room");
            auto w = Words(rest);
            if (w.size() != 2)
                Fail("exit needs a word and a room");
            if (!exits_->emplace(w[0], w[1]).second)
                Fail("exit " + Quote(w[0]) + " given twice");
            roomRefs_.emplace_back(line_, w[1]);
        } else {
            Fail(word + " is not allowed in a login, who or room block");
        }
    }

    std::vector<Scenario::Step>& steps_;
    World& world_;
    std::vector<std::string>* block_ = nullptr;
    std::map<std::string, std::string>* exits_ = nullptr;
    std::vector<std::pair<int, std::string>> roomRefs_;
    std::chrono::milliseconds timeout_{Scenario::kDefaultTimeoutMs};
    bool inWorld_ = false;
    bool seenLogin_ = false;
    bool seenWho_ = false;
    int line_ = 0;
};

} // namespace

std::shared_ptr<const Scenario> Scenario::Parse(const std::string& utf8Text, std::string* error)
{
    return ParseText(utf8Text, true, error);
}

std::shared_ptr<const Scenario> Scenario::ParseGbk(const std::string& gbkText, std::string* error)
{
    return ParseText(gbkText, false, error);
}

std::shared_ptr<const Scenario> Scenario::ParseText(const std::string& text, bool utf8, std::string* error)
{
    auto scenario = std::shared_ptr<Scenario>(new Scenario);
    Parser parser(scenario->steps_, scenario->world_);
    try {
        std::istringstream in(text);
        std::string raw;
        int lineNo = 0;
        while (std::getline(in, raw)) {
            ++lineNo;
            // The byte order mark can only head the first line; left in place it would become part
            // of the first word.
            if (utf8 && lineNo == 1 && raw.rfind("\xEF\xBB\xBF", 0) == 0)
                raw.erase(0, 3);
            std::string gbk = utf8 ? TextCodec::Utf8ToGbk(raw) : raw;
            // Converting there and back must give the same bytes, which shows that nothing was
            // lost. This runs before comments are skipped, so a comment must convert too.
            bool faithful = utf8 ? TextCodec::GbkToUtf8(gbk) == raw : TextCodec::Utf8ToGbk(TextCodec::GbkToUtf8(gbk)) == gbk;
            if (!faithful) {
                // The parser has not been given this line yet, so its number is set by hand.
                parser.SetLine(lineNo);
                Fail(utf8 ? "not UTF-8 text, or not representable in GBK" : "not GBK text");
            }
            std::string line = Trim(gbk);
            if (line.empty() || line[0] == '#')
                continue;
            std::string word, rest;
            SplitWord(line, word, rest);
            parser.Line(word, rest, lineNo);
        }
        parser.Finish();
    } catch (const ParseError& e) {
        if (error)
            *error = "line " + std::to_string(parser.CurrentLine()) + ": " + e.message;
        return nullptr;
    }
    return scenario;
}

std::shared_ptr<const Scenario> Scenario::ParseFile(const std::string& path, std::string* error)
{
    // Binary mode hands over the bytes unchanged; Trim removes the carriage returns later.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = path + ": cannot be read";
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), error);
}

}  // namespace testserver
