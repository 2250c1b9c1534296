// Writes the harnesses' seed corpora: fuzz_seed_writer <corpus folder>.
// Text seeds are GBK (the execution character set); the binary ones are made
// by the project's own writers, so they are what the readers meet.
#include "platform/net/ProtocolKey.h"
#include "testserver/WireCodec.h"
#include "tools/LzwEncoder.h"
#include "tools/PackWriter.h"
#include "tools/PixelImage.h"
#include "tools/PngWriter.h"
#include "tools/SoundWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace platform;

using namespace testserver;

namespace {

std::string g_root;

// The harness name is the folder and the seed name the file, so a repeated pair replaces the
// earlier seed. Binary mode keeps line ends and zero bytes as given.
void Seed(const std::string& harness, const std::string& name, const std::string& bytes)
{
    std::filesystem::create_directories(g_root + "/" + harness);
    std::ofstream(g_root + "/" + harness + "/" + name, std::ios::binary) << bytes;
}

std::string Bytes(const std::vector<uint8_t>& v) { return {v.begin(), v.end()}; }

// Copies the number's bytes as they lie in memory, which is little-endian on a little-endian
// machine: 3 becomes 03 00 00 00.
std::string Le32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string Le16(uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); }

// The separator follows the last record as well, because the framer hands out a record only once
// its TAB has come.
std::string Join(const std::vector<std::string>& records, const std::string& with)
{
    std::string out;
    for (const std::string& r : records)
        out += r + with;
    return out;
}

// Records of every kind the graphical client handles, in an order that lets
// the later ones find the room, the player and the objects.
const std::vector<std::string> kKestrinRecords = {
    "&C=10&R=1&N=客栈&I=inn&F=0",
    "&C=18&F=0&U=100&M=srv",
    "&C=11&tea=-1&E=1&T=200&i=0",
    "&C=17&O=200&N=店小二&I=xiaoer&t=npc",
    "&C=11&tea=-1&E=100&T=300&i=1",
    "&C=17&O=300&N=长剑&I=sword&a=1&u=2",
    "&C=12&T=300&E=100",
    "&C=13&T=100&B=1&S=sword&L=50&P=7&M=&K=0",
    "&C=14&B=0&I0=300&E0=1&I1=9&E1=0",
    "&C=15&T=100&o=wang&p=王五&P=12&q=m&r=c&s=h&t=hero&master=li&H=17&v=99&sk=4&ke=3&be=2&m0=6&m4=8",
    "&C=16&S=sword&N=基本剑法&E=sword",
    "&C=19&M=$HIY你好$COM",
    "&C=21&e=hi|laugh|bow",
    "&C=22&A=200&V=100&D=10&S=1&M=店小二打了你一下&K=hit",
    "&C=23&T=100&tea=-1&hp=50&mp=20&eh=60&mm=30&att=7&def=8&jl=9",
    "&C=24&D=north|south&N=北|南&I=r2|r3",
    "&C=25&U=300&O=1",
    "&C=26&B=0&g0=0&g1=12&n0=包子&p0=5",
    "&C=27&N=5&b=1&s=ask&c=ask job",
    "&C=27&N=5&b=0&s=买&c=包子 ：10两",
    "&C=28&S=sword&M=12&N=Flash&F=1&R=30&A=40&V=2&T=1",
    "&C=29&F=look&M=two",
    "&C=30&B=1&M=公告",
    "&C=31&i=kr&n=李四&M=你好",
    "&C=32&T=200&bx=1&by=2&ex=3&ey=4&ac=1",
    "&C=33&n=3&i0=201&i1=202&i2=0&i3=203",
    "&C=34&U=201&N=李四&I=li&t=hero&r=3",
    "&C=35&me=100&tar=200&ani=7&cas=2",
    "&C=36&c=1&l=2&p=3",
    "&C=37&st=1&P=2&R=23&T=vendor&a=x&b=y",
    "&C=37&st=0&a=([\"k\":1,])",
    "&C=38&Co=9",
    "&C=10&R=2&N=广场&I=square&F=1",
};

// Records of every kind the text client handles.
const std::vector<std::string> kPellorRecords = {
    "&C=18&M=测试服&R=61&V=1.0&U=500",
    "&C=10&N=广场&R=100&F=0",
    "&C=11&E=100&T=42&N=强盗&I=qiangdao&tea=-1",
    "&C=11&E=500&T=43&N=包子&I=baozi&i=1&am=3",
    "&C=12&E=100&T=42",
    "&C=13&T=42&S=blade&L=30&E=1",
    "&C=14&T=500&B=0&I0=43&E0=1",
    "&C=15&b=30&a=18&N=张三&ex=1000&po=20",
    "&C=16&S=blade&N=刀法&L=30",
    "&C=17&O=42&N=强盗&I=qiangdao&hp=100",
    "&C=19&M=你好",
    "&C=22&A=42&V=500&D=10&S=1&M=强盗砍了你一刀。",
    "&C=23&T=42&dis=晕&tea=1",
    "&C=24&R=0&D=north&N=北",
    "&C=25&n=2&i0=77&n0=李四",
    "&C=27&e=1&N=买&c=包子 ：10两",
    "&C=27&N=卖&c=包子五两",
    "&C=28&S=blade&M=chop&N=猛砍&R=10&A=1",
    "&C=29&M=三&F=other",
    "&C=30&M=二",
    "&C=31&n=李四&i=lisi&M=[看这里]",
    "&C=32&T=500",
    "&C=33&n=2&i0=77&N=9",
    "&C=34&U=77&N=李四&I=lisi",
    "&C=37&st=0&good=10&name=包子&amount=1&value=2&P=3&T=30",
};

void TextSeeds()
{
    // The outermost parentheses belong to the raw string, so the text itself starts with ([ and
    // ends with ]).
    Seed("value_tree", "nested", R"((["k":(["x":2,"s":"a\"b\\c",]),"n":-12,"l":({"a","b",}),]))");
    Seed("value_tree", "gbk", "([\"名字\":\"王五\",\"等级\":2147483647,])");
    Seed("value_tree", "empty", "([])");
    Seed("value_tree", "truncated", R"((["a":1,"k":(["x":)");

    // One record per seed, every eighth: indices 0, 8, 16, 24 and 32 of the 33. The number in the
    // file name is the index.
    for (std::size_t i = 0; i < kKestrinRecords.size(); i += 8)
        Seed("record_parse", "records" + std::to_string(i), kKestrinRecords[i]);
    Seed("record_parse", "longvalue", "&C=19&M=" + std::string(600, 'x') + "&" + std::string(90, 'k') + "=1");
    Seed("record_parse", "nokey", "&=&&C&C=&M=a=b");

    // The first line sets the piece lengths by the harness's rule 1 + byte * 17, here 52 and 18 in
    // turn. The empty record between the two TABs and the unended "part" must not come out.
    Seed("record_framer", "short", std::string("\x03\x01\n", 3) + "&C=19&M=a\t\t&C=19&M=b\tpart");
    Seed("record_framer", "long", std::string("\x10\xF0\n", 3) + std::string(4095, 'a') + "\tb\t" + std::string(4097, 'c') + "\td\t");
    // The length is given because the zero bytes would end the string early. The cut byte 0 means
    // one byte at a time; the record starting with NUL is dropped and "ok" comes out.
    Seed("record_framer", "nul", std::string("\x00\n\x00x\tok\t", 8));

    Seed("session_dispatch", "all-kinds", Join(kKestrinRecords, "\t"));
    Seed("session_dispatch", "login-refused", "&C=18&F=1&M=bad password&U=100\t&C=19&M=x");
    Seed("pellor_dispatch", "all-kinds", Join(kPellorRecords, "\t"));
    // Picked by index, so a record inserted among the first twelve changes this seed. The ids tie
    // them together: 500 from the first, 42 from the third, both in the fourth, and 500 again at
    // the end.
    Seed("pellor_dispatch", "fight", kPellorRecords[0] + "\t" + kPellorRecords[1] + "\t" + kPellorRecords[2]
                                         + "\t" + kPellorRecords[11] + "\t&C=23&T=500&hp=1&eh=10");
    for (std::size_t i = 0; i < kPellorRecords.size(); i += 4)
        Seed("pellor_records", "record" + std::to_string(i), kPellorRecords[i]);
    Seed("pellor_records", "numbers", "&C=37&value=9223372036854775807&amount=-9223372036854775808&P=2147483647&T=-1");

    Seed("resource_text", "keys", "width\n\x10" "width=320 height=200 name=\"小镇\" speed=-3\n");
    // The literal is split because a hex escape takes in the hex digits that follow: "\x04a" would
    // be the single byte 0x4A. The 4 is the buffer size, so a token longer than three characters
    // does not fit.
    Seed("resource_text", "tokens", "name\n\x04" "a b \"c d\" name=long_name_value\n");

    Seed("profile", "login", "登录\nServer\n127.0.0.1\n[登录]\nServer = \"10.0.0.1\"\nPort=5555\n\n[Other]\nA=1\r\n");
    Seed("profile", "quoted", "S\nK\n'q'\n; note\n[s]\nk='v' \n[S]\nK=2\n");
    Seed("profile", "empty", "a\nb\n\n");

    Seed("pattern", "capture", "^你获得了[经验]点经验\n你获得了123点经验，456点潜能。");
    Seed("pattern", "named", "(?<n>\\d+)两银子\n给你 30两银子");
    Seed("pattern", "gbk-trail", "瑞[|]^\n瑞|^");
    Seed("pattern", "chinese-number", "三百二十\n一万零五百三十二");

    Seed("path", "gamedata", "GameData\\Wnd\\WND.PNG");
    Seed("path", "gbk", "info\\消息\\记录.txt");
    Seed("path", "dots", "..\\..\\etc\\passwd");
    Seed("path", "server", "client.cfg");

    // Scripts: files of one chain cut at 0x01 (a.ini, b.ini, c.ini).
    Seed("script_file", "whole",
         "[Setting]\nTrigerSetNum=1\nTrigerShareNum=2\nHotKeyNum=1\nCircleNum=1\nClsTime=300\nWupinNum=3\n"
         "Name=小明\nID=77\nTransObj=tie1\n[Share_1]\nmsg=看起来*想杀死你！\ncmd=/kill $ID;#350\nobj=$ID;\n"
         "tmr=500\ntlp=1\n[Share_2]\nmsg=R^你.*\ncmd=/look\n[TrigerSet_1]\nKEY=你进入了$Name的家。\nTrigerNum=1\n"
         "[Triger1_1]\nmsg=a?c\ncmd=/sit\n[Circle_1]\ncmd=/say 1\ntmr=600\n[HotKey_1]\nKey=f5\nCmd=/heal\n"
         "[QuickButton_3]\nKey=回城\nCmd=/recall;/rest\n[Enemys]\nEnemys_Num=2\nEnemys_1=山贼*\nEnemys_2=R^土匪$\n"
         "[Wupin]\nWupin1=金?\nWupin3=银*\n[Nosell]\nNosell_NUM=1\nNosell_1=时空传送贴\n[Goods]\nGoods_Num=1\n"
         "Goods_1=回城卷轴\n[Seek]\nSeek_Num=1\nSeek_1=此次战斗耗时[time]秒，获得[exp]点经验。\n"
         "Seek_1Cmd=!set total [exp+total]\n[Filter]\nFilter_Num=1\nFilter_1=【闲聊】*\n[precmd]\nprecmd_NUM=1\n"
         "precmd_delay=0\nprecmd_1=/tell $Name hi\n");
    // The third script chains back to the first but spells it ./a.ini, so comparing the bare names
    // would not show the loop.
    Seed("script_file", "chain",
         "[Setting]\nTrigerShareNum=1\nsharescript=b.ini\n[Share_1]\nmsg=甲\ncmd=/a\n\x01"
         "[Setting]\nCircleNum=1\nsharescript=c.ini\n[Circle_1]\ncmd=/b\n\x01"
         "[Setting]\nsharescript=./a.ini\n[killer]\nkiller_NUM=1\nkiller_1=狼\n");
    // Counts of two billion and more, with one or two entries written for each. The highest Share
    // index is the count itself, where a signed 32-bit index stepped once more would overflow.
    Seed("script_file", "huge-counts",
         "[Setting]\nTrigerSetNum=2000000000\nTrigerShareNum=2147483647\nHotKeyNum=2000000000\n"
         "CircleNum=2000000000\nWupinNum=2000000000\n[Share_1]\nmsg=a\n[Share_2147483647]\nmsg=b\n"
         "[TrigerSet_1]\nKEY=k\nTrigerNum=2000000000\n[Triger1_2000000000]\nmsg=t\n[Wupin]\nWupin1=x\n"
         "[Enemys]\nEnemys_Num=2000000000\nEnemys_1=y\n[Seek]\nSeek_Num=2000000000\nSeek_1=[n]\n");

    // The first two rooms lead to each other. The third has no exit of its own and the shared exit
    // leads only to it, so the searches meet both routes and dead ends.
    Seed("room_file", "rooms",
         "[setting]\nNum=3\nsharenum=1\n[1]\nNum=2\nName1=甲:x\nName2=甲屋\nout1=乙\nout2=丙:/east;/north\n"
         "[2]\nNum=1\nName1=乙\nout1=甲:/back\n[3]\nNum=0\nName1=丙\n[Share_1]\nobj=tie\ncmd=/fly\nout=丙\nmp=100\n");
    // Nearly all the numbers up to the counts are missing, so a reader stepping through each of
    // them would take billions of turns for a few lines.
    Seed("room_file", "huge-counts",
         "[setting]\nNum=2000000000\nsharenum=2147483647\n[1]\nNum=2147483647\nName1=a\nout1=b\n"
         "out2147483647=c:/c\n[2000000000]\nNum=1\nName1=b\nout1=a:/a\n[Share_2147483647]\nobj=t\ncmd=/t\nout=c\n");
}

void BinarySeeds()
{
    const ProtocolKey key = ProtocolKey::Default();
    // Same key, different flag. The flag must agree with the mode byte in front of the
    // receive_path stream, or the records would not descramble.
    WireCodec standard(key, false), graphic(key, true);
    std::string plain, pictured;
    for (const std::string& r : kKestrinRecords) {
        plain += standard.FrameRecord(r);
        pictured += graphic.FrameRecord(r);
    }
    // Mode 0, then pieces of 7 bytes, so records are split between feeds. The explicit length
    // keeps the zero byte.
    Seed("receive_path", "standard", std::string("\x00\x07", 2) + plain);
    // Mode 1 with piece size 0, which the harness takes as the whole stream at once.
    Seed("receive_path", "graphic", std::string("\x01\x00", 2) + pictured);
    std::string text;
    for (const std::string& r : kPellorRecords)
        text += standard.FrameRecord(r);
    // The cut bytes 1, 2 and 3 give pieces of 62, 123 and 184 bytes in turn, by the harness's rule
    // 1 + byte * 61.
    Seed("record_stream", "records", "\x01\x02\x03\n" + text);
    Seed("record_stream", "reset", "\x05\xFF\x00\n" + text);

    const std::string table = "width=16 height=8 name=\"小镇\"\n";
    std::vector<uint8_t> tableBytes(table.begin(), table.end());
    Seed("lzw", "table", Le16(static_cast<uint16_t>(table.size())) + Bytes(LzwEncoder::Encode(tableBytes)));
    std::vector<uint8_t> runs(3000, 'a');
    // In LZW a run of one letter makes the encoder use a code right after creating it, before the
    // decoder has it in its table; 3000 equal bytes meet that case again and again.
    Seed("lzw", "runs", Le16(3000) + Bytes(LzwEncoder::Encode(runs)));

    PixelImage image(6, 4, 0xFF0000F8u);
    image.FillRect(1, 1, 3, 2, 0x80FF8040u);
    std::vector<uint8_t> rgb, rgba, palette, gray, rgb16;
    PngWriter::Encode(image, PngWriter::Format::Rgb, rgb);
    PngWriter::Encode(image, PngWriter::Format::Rgba, rgba);
    PngWriter::Encode(image, PngWriter::Format::Palette, palette);
    PngWriter::Encode(image, PngWriter::Format::Gray, gray);
    PngWriter::Encode(image, PngWriter::Format::Rgb16, rgb16);
    Seed("png", "rgb", Le16(10) + Le16(20) + Bytes(rgb));
    // -3 goes in as 65533 and is -3 again for a reader that takes the two bytes as signed.
    Seed("png", "rgba", Le16(static_cast<uint16_t>(-3)) + Le16(318) + Bytes(rgba));
    Seed("png", "palette", Le16(0) + Le16(0) + Bytes(palette));
    Seed("png", "gray", Le16(0) + Le16(0) + Bytes(gray));
    Seed("png", "rgb16", Le16(380) + Le16(1) + Bytes(rgb16));

    // 12 by 4 pixels fits both headers below exactly: 3 frames of width 4, and 2 frames of width
    // 6.
    PixelImage sheet(12, 4, 0xFF0000F8u);
    sheet.FillRect(0, 0, 2, 2, 0xFF112233u);
    sheet.FillRect(7, 1, 3, 3, 0xFF445566u);
    std::vector<uint8_t> sheetPng;
    PngWriter::Encode(sheet, PngWriter::Format::Rgb, sheetPng);
    // The character header (count, width, height), the place, then the
    // effect header's count, width and height at byte 32.
    std::string header = Le32(3) + Le16(4) + Le16(4) + Le16(100) + Le16(60);
    // The fields so far take 12 bytes, so 20 zero bytes bring the second header to offset 32.
    header += std::string(32 - header.size(), '\0') + Le32(2) + Le16(6) + Le16(4);
    Seed("sprite", "sheet", header + Bytes(sheetPng));
    // The same layout with extreme numbers: the largest signed count, width 0, height 65535 and a
    // negative place, then a count of -1 and a width of 13, one more than the sheet has.
    std::string edge = Le32(0x7FFFFFFF) + Le16(0) + Le16(0xFFFF) + Le16(static_cast<uint16_t>(-5)) + Le16(318);
    edge += std::string(32 - edge.size(), '\0') + Le32(static_cast<uint32_t>(-1)) + Le16(13) + Le16(4);
    Seed("sprite", "edges", edge + Bytes(sheetPng));

    PackWriter pack;
    pack.Add("GameData\\Table\\town.txt", tableBytes, PackWriter::Packing::Stored);
    pack.Add("GameData\\Table\\runs.txt", runs, PackWriter::Packing::Lzw);
    pack.Add("GameData\\Wnd\\wnd.png", rgb, PackWriter::Packing::Stored);
    Seed("pack", "three", Bytes(pack.Build()));
    PackWriter one;
    one.Add("a", tableBytes, PackWriter::Packing::Lzw);
    Seed("pack", "packed", Bytes(one.Build()));

    SoundWriter::Track tempo, melody, bass;
    tempo.Tempo(400000);
    tempo.Tempo(600000, SoundWriter::kDivision * 2);
    melody.SysEx({0x7E, 0x7F, 0x09, 0x01, 0xF7});
    melody.Program(0, 73);
    melody.Notes(0, {72, 74, 76}, SoundWriter::kDivision / 2, 100);
    melody.Raw({0x00, 0xFF, 0x01, 0x03, 'e', 'n', 'd'});
    bass.Program(1, 32);
    bass.Notes(1, {36, 43}, SoundWriter::kDivision, 90);
    bass.Raw({0x00, 0xE1, 0x00, 0x50, 0x00, 0xD1, 0x40, 0x00, 0xA1, 36, 20});
    bass.SoundOff(1);
    Seed("midi", "three-tracks", Bytes(SoundWriter::Midi(1, {tempo, melody, bass})));
    std::vector<uint8_t> cut = SoundWriter::Midi(0, {melody});
    // Six bytes go from the end while the track's length field still counts them, so the chunk
    // claims more than the file has.
    cut.resize(cut.size() - 6);
    Seed("midi", "chunk-past-end", Bytes(cut));
    std::vector<uint8_t> length; // the track breaks off inside an event
    // A MIDI header chunk takes 14 bytes and the track's tag 4, so the track length is at 18 and
    // its data at 22. For a cut file of 60 bytes the length becomes 38: the chunk fits the file
    // again, but its events break off.
    SoundWriter::PutBigEndian(length, static_cast<uint32_t>(cut.size() - 22), 4);
    std::copy(length.begin(), length.end(), cut.begin() + 18);
    Seed("midi", "cut-track", Bytes(cut));
}

} // namespace

int main(int argc, char** argv)
{
    // Checked before anything is written, as argv[1] is the folder that all the seeds go under.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    g_root = argv[1];
    TextSeeds();
    BinarySeeds();
    return 0;
}
