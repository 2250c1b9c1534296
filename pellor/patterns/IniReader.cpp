/*
 * Reads an INI file into sections and gives each value out once: a lookup removes the key it
 * returns, so a repeated key yields its values in file order. Parse must run first; it appends to
 * Sections_ and notes each section in ByName_, which the lookups use. Sections are erased through
 * RemoveSection, which keeps the two in step.
 */
#include "pellor/patterns/IniReader.h"

#include "platform/profile/AsciiFold.h"
#include "platform/text/TextCodec.h"

#include <fstream>
#include <iterator>

namespace pellor {
using namespace ::platform;

IniReader::IniReader(std::string_view path) : Path(path), PathTooLong(path.size() > kFieldBytes) {}

std::string IniReader::LookupName(std::string_view name)
{
    return AsciiFold::Lower(TextCodec::Cut(name, kLookupBytes));
}

void IniReader::Parse()
{
    // A cut path would name another file.
    if (PathTooLong)
        return;
    std::ifstream in(Path, std::ios::binary);
    if (!in)
        return;
    std::string line;
    while (std::getline(in, line))
        ParseLine(line);
}

void IniReader::ParseLine(std::string_view line)
{
    // Ignores whatever follows a zero byte.
    line = line.substr(0, line.find('\0'));
    while (!line.empty() && (line.back() == '\t' || line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.remove_suffix(1);
    std::size_t lead = line.find_first_not_of(" \t\n\v\f\r");
    if (lead == std::string_view::npos)
        return;
    line.remove_prefix(lead);
    if (line.front() == '#' || line.front() == ';')
        return;
    if (line.front() == '[') {
        std::string_view rest = line.substr(1);
        // A ']' inside a double-byte character does not count. Without a closing bracket the rest
        // of the line is the name.
        std::size_t close = TextCodec::FindAscii(rest, ']');
        IniSection& s = Sections_.emplace_back();
        s.Name = AsciiFold::Lower(TextCodec::Cut(rest.substr(0, close), kFieldBytes));
        // The iterator is kept, so Sections_ must be a container whose iterators survive later
        // additions and removals.
        ByName_[s.Name].push_back(std::prev(Sections_.end()));
        return;
    }
    // Keys before the first section are dropped.
    if (Sections_.empty())
        return;
    // Splits at the first '=': "a=b=c" gives "a" and "b=c". Without one the whole line is a key
    // with an empty value.
    std::size_t eq = line.find('=');
    IniKey key;
    key.Name = AsciiFold::Lower(TextCodec::Cut(line.substr(0, eq), kFieldBytes));
    if (eq != std::string_view::npos)
        key.Value = TextCodec::Cut(line.substr(eq + 1), kFieldBytes);
    Sections_.back().Keys.push_back(std::move(key));
}

IniSection* IniReader::FindSection(std::string_view section)
{
    auto found = ByName_.find(LookupName(section));
    return found == ByName_.end() || found->second.empty() ? nullptr : &*found->second.front();
}

std::string IniReader::TakeKey(IniSection& section, const std::string& key, bool& found)
{
    for (auto it = section.Keys.begin(); it != section.Keys.end(); ++it)
        if (it->Name == key) {
            // Taken out before the erase destroys the key.
            std::string value = std::move(it->Value);
            section.Keys.erase(it);
            found = true;
            return value;
        }
    found = false;
    return {};
}

std::string IniReader::GetValue(std::string_view section, std::string_view key)
{
    IniSection* s = FindSection(section);
    if (!s)
        return {};
    bool found = false;
    std::string value = TakeKey(*s, LookupName(key), found);
    // Dropping the emptied section lets the next one of the same name be found; until then only
    // the first is searched.
    if (found && s->Keys.empty())
        RemoveSection(s);
    return value;
}

std::string IniReader::GetKeyInSection(IniSection* section, std::string_view key)
{
    if (!section)
        return {};
    bool found = false;
    // Leaves an emptied section in place, so the caller's pointer stays valid.
    return TakeKey(*section, LookupName(key), found);
}

void IniReader::RemoveSection(IniSection* section)
{
    if (!section)
        return;
    auto named = ByName_.find(section->Name);
    if (named == ByName_.end())
        return;
    // Compares addresses because several sections may share the name. The section is erased before
    // its entry, which still holds the iterator, and the caller's pointer is dead afterwards.
    for (auto it = named->second.begin(); it != named->second.end(); ++it)
        if (&**it == section) {
            Sections_.erase(*it);
            named->second.erase(it);
            return;
        }
}

}  // namespace pellor
