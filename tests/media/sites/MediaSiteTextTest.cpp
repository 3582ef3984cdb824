/*
 * Pins down the text helpers for site pages: decoding character references, flattening HTML to one
 * line, cutting text into lower-case words, tidying lists and turning bytes into text. Each test
 * feeds a table or a few literals to one helper and compares whole results, so a change to one
 * rule tends to show in a named row.
 */
#include <gtest/gtest.h>

#include "media/sites/MediaSiteText.h"

namespace lumora {
namespace {

TEST(MediaSiteText, CharacterReferences) {
    // A reference may hold at most ten characters between & and the semicolon: #000000065 has ten
    // and gives A, while one more zero leaves the text as it was. Unknown, malformed, surrogate
    // and too large references also stay as written. Decoding is a single pass, so &amp;lt;
    // becomes &lt; and stops there.
    struct Case {
        const char* text;
        const char* decoded;
    } cases[] = {
        {"no references", "no references"},
        {"Fish &AMP; Chips&Hellip;", "Fish & Chips\u2026"},
        {"&nbsp;x&copy;&reg;&trade;&times;&ndash;&mdash;", " x\u00A9\u00AE\u2122\u00D7\u2013\u2014"},
        {"&lsquo;a&rsquo; &ldquo;b&rdquo; &quot;&apos;&lt;&gt;", "\u2018a\u2019 \u201Cb\u201D \"'<>"},
        {"R&amp B", "R&amp B"},
        {"&; &#; &#x; &#xZZ; &#xD800; &#x110000; &#999999999;", "&; &#; &#x; &#xZZ; &#xD800; &#x110000; &#999999999;"},
        {"&#x1F600;&#128512;&#X41;&#65;", "\U0001F600\U0001F600AA"},
        {"&abcdefghijk; &abcdefghij;", "&abcdefghijk; &abcdefghij;"},
        {"&#0000000065;", "&#0000000065;"},
        {"&#000000065;", "A"},
        {"&amp;lt;", "&lt;"},
        {"&unknown; & alone", "&unknown; & alone"},
        {"&&amp;", "&&"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MediaSiteText::decodeHTMLEntities(QString::fromUtf8(c.text)), QString::fromUtf8(c.decoded));
    }
}

TEST(MediaSiteText, HtmlBecomesOneLine) {
    // Tags are removed before references are decoded, or the &lt;b&gt; row would lose its
    // brackets. A closing block tag or a br leaves a space but an opening p does not, and a script
    // or style goes together with its content.
    struct Case {
        const char* html;
        const char* text;
    } cases[] = {
        {"Line<br/>one</p>two", "Line one two"},
        {"one<p>two", "onetwo"},
        {"a<SCRIPT type=x>alert('<b>')</SCRIPT>b", "a b"},
        {"a<style>p{}</style><script>1</script><script>2</script>b", "a b"},
        {"<li>x</LI><li>y</li><h3>z</h3><div>w</div>v", "x y z w v"},
        {"  spaced \n\t out &nbsp; text ", "spaced out text"},
        {"&lt;b&gt;bold&lt;/b&gt;", "<b>bold</b>"},
        {"<p>Caf&eacute;</p>", "Caf&eacute;"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(MediaSiteText::htmlToPlainText(QString::fromUtf8(c.html)), QString::fromUtf8(c.text));
    }
}

TEST(MediaSiteText, WordsCutAtLettersNumbersAndCaseSteps) {
    // A run of capitals gives its last letter to the lower-case word after it, so HDRVideo is hdr
    // and video. Digits and letters part, except that a lone k or p joins the number before it,
    // even across a space: "4 K" is 4k. Combining accents stay with their letter.
    struct Case {
        const char* text;
        QStringList words;
    } cases[] = {
        {"WorshipBackground_4K UHD", {"worship", "background", "4k", "uhd"}},
        {"HDRVideo", {"hdr", "video"}},
        {"ProRes422HQ", {"pro", "res", "422", "hq"}},
        {"1920x1080", {"1920", "x", "1080"}},
        {"Mp4", {"mp", "4"}},
        {"4 K", {"4k"}},
        {"Part 2 p", {"part", "2p"}},
        {"1080 p", {"1080p"}},
        {"k p", {"k", "p"}},
        {"", {}},
        {"--- !?", {}},
        {"Ünïcode Ωmega½", {"ünïcode", "ωmega", "½"}},
        {"e\u0301te\u0301 ABCdef", {"e\u0301te\u0301", "ab", "cdef"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MediaSiteText::splitWords(QString::fromUtf8(c.text)), c.words);
    }
}

TEST(MediaSiteText, ListsAndBodies) {
    // Entries are trimmed, blanks dropped, and repeats that differ in case removed; the first
    // spelling and the order stay.
    EXPECT_EQ(MediaSiteText::cleanList({" Worship ", "worship", "", "\n", "Easter", "EASTER "}),
              (QStringList{"Worship", "Easter"}));
    EXPECT_EQ(MediaSiteText::string(QByteArray("plain \xC3\xA9")), QString::fromUtf8("plain é"));
    // \xFF can't occur in UTF-8 and \xC3 is cut off before its second byte. Each becomes one
    // replacement character, and the b between them survives.
    const QString repaired = MediaSiteText::string(QByteArray("a\xFF" "b\xC3"));
    EXPECT_EQ(repaired.left(1), "a");
    EXPECT_TRUE(repaired.contains(QChar(0xFFFD)));
    EXPECT_TRUE(repaired.contains('b'));
    EXPECT_EQ(repaired.count(QChar(0xFFFD)), 2);
}

}  // namespace
}  // namespace lumora
