#include "testserver/World.h"

#include "testserver/RoomTitle.h"

#include <sstream>

namespace testserver {

namespace {

std::string TextRecord(const std::string& gbkText)
{
    return "&C=19&M=" + gbkText;
}

bool IsNumber(const std::string& word)
{
    std::size_t i = (!word.empty() && word[0] == '-') ? 1 : 0;
    if (i == word.size())
        return false;
    for (; i < word.size(); ++i)
        if (word[i] < '0' || word[i] > '9')
            return false;
    return true;
}

} // namespace

World::Room* World::AddRoom(const std::string& name)
{
    auto [it, added] = rooms_.try_emplace(name);
    if (!added)
        return nullptr;
    it->second.name = name;
    order_.push_back(name);
    return &it->second;
}

const World::Room* World::FindRoom(const std::string& name) const
{
    auto it = rooms_.find(name);
    return it == rooms_.end() ? nullptr : &it->second;
}

std::vector<std::string> World::Answer(const std::string& gbkLine, std::string& room) const
{
    std::istringstream in(gbkLine);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    if (words.empty())
        return {};

    const Room* here = FindRoom(room);
    auto roomRecords = [&](const Room* r) { return r ? r->records : std::vector<std::string>{}; };

    // The room comes before the login result, which enters the scene the
    // last room record described.
    if (words[0] == "login") {
        std::vector<std::string> out = roomRecords(here);
        out.insert(out.end(), login.begin(), login.end());
        return out;
    }
    // Command lines carry the sender's object id in front.
    if (IsNumber(words[0]))
        words.erase(words.begin());
    if (words.empty())
        return {};
    const std::string& verb = words[0];
    if (verb == "look")
        return roomRecords(here);
    if (verb == "who")
        return who;
    if (verb == "go") {
        // "go north", "go 0 north": the exit is the last word.
        if (words.size() < 2)
            return {TextRecord("你要往哪里走？")};
        if (!here)
            return {TextRecord("这个方向没有出路。")};
        // An exit word, or the name of the room an exit leads to.
        auto exit = here->exits.find(words.back());
        const std::string to = exit != here->exits.end() ? exit->second : RoomTitle::ExitTowards(*this, *here, words.back());
        if (to.empty())
            return {TextRecord("这个方向没有出路。")};
        room = to;
        return roomRecords(FindRoom(room));
    }
    // Requests the clients send by themselves get no answer here.
    if (verb == "loc" || verb.rfind("download", 0) == 0 || verb == "tune")
        return {};
    return {TextRecord("什么？")};
}

}  // namespace testserver
