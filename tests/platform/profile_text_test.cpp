/*
 * Checks a text store for profile settings held in bracketed sections of key=value lines. Lookups
 * ignore the letter case of section and key, and values come back with surrounding spaces and
 * quotes removed. A write changes only the line it needs, adding a key at the end of its section
 * or a new section at the end of the text. Written lines follow the line ending already in the
 * text, and line breaks inside a value become spaces.
 */
#include "platform/profile_text.h"

#include <gtest/gtest.h>

using pellamy::platform::ProfileText;

TEST(ProfileText, NamesMatchWithoutRegardToCase) {
    // The key line carries spaces around name and value and the value is quoted, yet they read
    // back as 12 and 700; the same key in another section stays separate.
    ProfileText ini("[Other]\nTop=99\n[pellamy]\n  TOP = 12 \nwidth=\"700\"\n");
    EXPECT_EQ(ini.read("Pellamy", "Top"), "12");
    EXPECT_EQ(ini.read("PELLAMY", "Width"), "700");
    EXPECT_EQ(ini.read("Other", "top"), "99");
    EXPECT_EQ(ini.read("Pellamy", "Height"), std::nullopt);
    EXPECT_EQ(ini.read("Missing", "Top"), std::nullopt);
    EXPECT_EQ(ini.readString("Pellamy", "Height", "555"), "555");
}

TEST(ProfileText, WritingOneKeyLeavesEveryOtherByteAsItWas) {
    const std::string before = "; settings kept by hand\r\n"
                               "[Lobby]\r\n"
                               "Server = lobby.example.net  \r\n"
                               "\r\n"
                               "[pellamy]\r\n"
                               "Phrase1=Way To Go!\r\n"
                               "textsize=10\r\n"
                               "\r\n"
                               "[Zorbel]\r\n"
                               "Textsize=14";
    ProfileText ini(before);
    ini.write("Pellamy", "Textsize", "12");
    std::string expected = before;
    // Only the existing line changes, and it takes the key's spelling from write: "textsize=10" is
    // 11 characters and is replaced by "Textsize=12".
    expected.replace(expected.find("textsize=10"), 11, "Textsize=12");
    EXPECT_EQ(ini.text(), expected);

    ini.write("Pellamy", "Top", "3");
    // A new key goes after the section's last key line, before the blank line that precedes
    // [Zorbel], and ends with the file's CR LF.
    expected.insert(expected.find("\r\n\r\n[Zorbel]") + 2, "Top=3\r\n");
    EXPECT_EQ(ini.text(), expected);
    EXPECT_EQ(ini.read("Zorbel", "Textsize"), "14");
}

TEST(ProfileText, AMissingSectionIsAddedAtTheEnd) {
    ProfileText empty;
    empty.write("Pellamy", "Top", "3");
    empty.write("Pellamy", "Left", "4");
    EXPECT_EQ(empty.text(), "[Pellamy]\nTop=3\nLeft=4\n");

    ProfileText unterminated("[Other]\nx=1");
    unterminated.write("Pellamy", "Top", "3");
    EXPECT_EQ(unterminated.text(), "[Other]\nx=1\n[Pellamy]\nTop=3\n");

    ProfileText lastKeyUnterminated("[Pellamy]\nx=1");
    lastKeyUnterminated.write("pellamy", "Top", "3");
    // When the section ends the text without a newline, the separator goes before the new key and
    // no newline follows it.
    EXPECT_EQ(lastKeyUnterminated.text(), "[Pellamy]\nx=1\nTop=3");
    EXPECT_EQ(lastKeyUnterminated.read("Pellamy", "x"), "1");

    // A file that ends inside a CR LF keeps the value of its last line.
    ProfileText cutAfterCr("[Lobby]\r\nName=Ann\r");
    cutAfterCr.write("Pellamy", "Top", "3");
    EXPECT_EQ(cutAfterCr.text(), "[Lobby]\r\nName=Ann\r\n[Pellamy]\r\nTop=3\r\n");
    EXPECT_EQ(cutAfterCr.read("Lobby", "Name"), "Ann");
    ProfileText keyCutAfterCr("[Pellamy]\r\nName=Ann\r");
    keyCutAfterCr.write("Pellamy", "Top", "3");
    EXPECT_EQ(keyCutAfterCr.text(), "[Pellamy]\r\nName=Ann\r\nTop=3");
}

TEST(ProfileText, AValueNeverSpillsOntoAnotherLine) {
    ProfileText ini("[Pellamy]\nPhrase2=Good One!\n");
    ini.write("Pellamy", "Phrase1", "two\r\nlines\n[Evil]");
    // Each CR and each LF becomes one space, so the CR LF pair gives two spaces and no [Evil]
    // section is created.
    EXPECT_EQ(ini.read("Pellamy", "Phrase1"), "two  lines [Evil]");
    EXPECT_EQ(ini.read("Pellamy", "Phrase2"), "Good One!");
    EXPECT_EQ(ini.read("Evil", "Phrase1"), std::nullopt);
}

TEST(ProfileText, CommentsAndStrayLinesAreNotKeys) {
    // A line starting with a semicolon and a line without an equals sign are both skipped.
    ProfileText ini("[Pellamy]\n;Top=1\nnot a key\nTop=2\n");
    EXPECT_EQ(ini.read("Pellamy", "Top"), "2");
    EXPECT_EQ(ini.read("Pellamy", ";Top"), std::nullopt);
}
