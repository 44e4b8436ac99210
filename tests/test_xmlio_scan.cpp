// The loader's quick reader against libxml2: the documents it takes give the
// tree libxml2 builds, and on the others it gives up and libxml2 answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "load_compare.h"
#include "xmlio.h"
#include "xmlio_scan.h"

namespace {

using ocpxml::LoadWay;

struct TreeFree {
    void operator()(tesk_tree_t *t) const { tesk_tree_free(t); }
};
using Tree = std::unique_ptr<tesk_tree_t, TreeFree>;

struct Loaded {
    Tree tree;
    std::string error;
};

Loaded load(const std::string &xml, LoadWay way)
{
    Loaded l;
    l.tree.reset(ocpxml::load_way(xml, "in.xml", &l.error, way));
    return l;
}

// The loader, either way, gives what libxml2 gives: the same tree or the same error.
void expect_as_libxml2(const std::string &xml, const std::string &shown)
{
    Loaded parsed = load(xml, LoadWay::kLibxml2), either = load(xml, LoadWay::kEither);
    ASSERT_EQ(!either.tree, !parsed.tree) << shown << ": " << parsed.error << either.error;
    std::string where;
    if (parsed.tree)
        EXPECT_TRUE(ocptest::same_tree(tesk_tree_root(either.tree.get()),
                                       tesk_tree_root(parsed.tree.get()), &where))
            << shown << " at " << where;
    else
        EXPECT_EQ(either.error, parsed.error) << shown;
}

const std::string kNs = "<a xmlns=\"urn:a\" xmlns:nc=\"urn:ietf:params:xml:ns:netconf:base:1.0\""
                        " xmlns:h=\"urn:ocplat-map:host\">";

// Every construct the quick reader takes, each where libxml2 treats it in a way
// of its own: line ends, references, CDATA, namespaces, attribute values.
TEST(XmlScan, TakesWhatLibxml2TakesAndBuildsItsTree)
{
    const std::string cases[] = {
        "<a/>",
        "<a></a>",
        "\n \t<a >\n  <b>x</b>\n  <c/>\n</a >\n\n",
        "<?xml version=\"1.0\"?><a/>",
        "<?xml version='1.0' encoding='utf-8' standalone='no' ?>\n<a/>",
        "<?xml version = \"1.0\" encoding = \"UTF8\"?><a/>",
        "<?xml version=\"1.0\" standalone=\"yes\"?><a/>",
        "<!-- c - d --><?ocplat-map --op read-config?><a><!----><?pi?><b/><?pi a?b-c]]>?></a>"
        "<!-- after --><?after x?> ",
        // Line ends: "\r\n" and a lone "\r" are "\n" in text; &#13; stays.
        "<a><b>x\r\ny\rz\r</b><c>&#13;\r\n&#xD;</c><d>\r\n</d><e/>\r\n</a>",
        // References: predefined, decimal, hex, in every UTF-8 length.
        "<a><b>&lt;&gt;&amp;&quot;&apos;</b><c>&#65;&#x42;&#x0043;&#233;&#x20AC;&#x1F600;</c>"
        "<d>a&amp;b &#38; &#x26;</d><e>&#x10FFFF;&#9;&#10;</e></a>",
        // CDATA: as it stands, line ends too.
        "<a><b><![CDATA[<x>&amp;]]></b><c>x<![CDATA[]]>y<![CDATA[\r\n]]]]><![CDATA[>]]></c>"
        "<d><![CDATA[]-?<!---->]]></d></a>",
        "<a>\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xef\xbf\xbd\xed\x9f\xbf\xee\x80\x80\x7f</a>",
        "<a>x > y ]] ] z</a>",
        // Namespaces: default, prefixed, undeclared, declared again below.
        "<a xmlns=\"urn:a\" xmlns:p=\"urn:p\"><p:b><c/><p:d xmlns:p=\"urn:q\"><p:e/></p:d>"
        "<p:f/></p:b><g xmlns=\"\"><h/></g><i xmlns=\"urn:i\"/><j/></a>",
        "<p:a xmlns:p=\"urn:p\"/>",
        "<a xmlns='urn:a&amp;b&#x2F;c' xmlns:p=\"relative/uri\"><p:b/></a>",
        // Attribute values, normalized as libxml2 hands them on.
        kNs + "<b nc:operation=\"&#100;elete\"><c h:xpath-error=\"tr&#x75;e\">v</c></b>"
              "<d nc:operation='remove' h:children-valid=\"&#48;\"><e/></d>"
              "<f x=\"a\tb\nc\r\nd\re&#9;&#10;&#13;&lt;&amp;&gt;'&quot;>\" y='\"' z=\"\"/></a>",
        kNs + "<component nc:operation=\"delete\"><name>A</name><config><name>A</name></config>"
              "</component></a>",
        "<a p:x=\"1\" xmlns:p=\"urn:p\" q:y=\"2\" xmlns:q=\"urn:q\" z=\"3\"/>",
    };
    for (const std::string &xml : cases) {
        std::string shown = ocpxml::quoted(xml, 200);
        Loaded scanned = load(xml, LoadWay::kScan), parsed = load(xml, LoadWay::kLibxml2);
        ASSERT_TRUE(parsed.tree) << shown << ": " << parsed.error;
        ASSERT_TRUE(scanned.tree) << shown << ": gave up";
        std::string where;
        EXPECT_TRUE(ocptest::same_tree(tesk_tree_root(scanned.tree.get()),
                                       tesk_tree_root(parsed.tree.get()), &where))
            << shown << " at " << where;
        // The events libxml2 hands on, however the bytes come, in pieces as
        // small as one.
        std::string whole = ocptest::ScanLog::of(xml, xml.size() + 1);
        EXPECT_EQ(whole, ocptest::ScanLog::of_libxml2(xml)) << shown;
        for (size_t piece : {1, 2, 3, 5})
            EXPECT_EQ(ocptest::ScanLog::of(xml, piece), whole) << shown << " by " << piece;
    }
}

std::string nested(int depth)
{
    std::string xml;
    for (int i = 0; i < depth; i++)
        xml = "<a>" + xml + "</a>";
    return xml;
}

// What the quick reader leaves to libxml2, which then says what it says today.
TEST(XmlScan, GivesUpOnTheRestAndLibxml2Answers)
{
    const std::string cases[] = {
        "",
        "   ",
        "<!-- only -->",
        "<!DOCTYPE a>\n<a/>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xe9</a>",
        "<?xml version=\"1.1\"?><a/>",
        "<?xml version=\"1.0\"encoding=\"UTF-8\"?><a/>",
        "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?><a/>",
        " <?xml version=\"1.0\"?><a/>",
        "\xef\xbb\xbf<a/>",
        "<a><?xml-stylesheet href=\"s\"?></a>",
        "<a><?p:i x?></a>",
        "<a><?pi\x01?></a>",
        "<\xc3\xa9/>",
        "<a b\xc3\xa9=\"1\"/>",
        "<a:b:c/>",
        "<a>&undefined;</a>",
        "<a>&#0;</a>",
        "<a>&#X41;</a>",
        "<a>&#xD800;</a>",
        "<a>&#1114112;</a>",
        "<a>&#123456789;</a>",
        "<a>&amp</a>",
        "<a x=\"<\"/>",
        "<a x=\"&foo;\"/>",
        "<a x=\"1\" x=\"2\"/>",
        "<a xmlns:p=\"urn:p\" xmlns:q=\"urn:p\" p:x=\"1\" q:x=\"2\"/>",
        // Two local names alike are left to libxml2 even in two namespaces.
        "<a xmlns:p=\"urn:p\" xmlns:q=\"urn:q\" p:x=\"1\" q:x=\"2\"/>",
        "<a xmlns=\"urn:a\" xmlns=\"urn:b\"/>",
        "<a xmlns:p=\"urn:a\" xmlns:p=\"urn:b\"/>",
        "<p:a/>",
        "<a p:x=\"1\"/>",
        "<a xmlns:p=\"\"/>",
        "<a xml:lang=\"en\"/>",
        "<a xmlns:xml=\"http://www.w3.org/XML/1998/namespace\"/>",
        "<a xmlns=\"http://www.w3.org/2000/xmlns/\"/>",
        "<a xmlns=\"urn:a b\"/>",
        "<a x='1'y='2'/>",
        "<a x=1/>",
        "<a>]]></a>",
        "<a><!-- a -- b --></a>",
        "<a><!-- a ---></a>",
        "<![CDATA[x]]><a/>",
        "<a/>x",
        "<a/><b/>",
        "x<a/>",
        "<a>&amp;",
        "<a><b></a></b>",
        "<a></b>",
        "</a>",
        "<a/ >",
        "<a>\x01</a>",
        std::string("<a>\0</a>", 8),
        "<a>\xff</a>",
        "<a>\xc0\x80</a>",
        "<a>\xed\xa0\x80</a>",
        "<a>\xef\xbf\xbe</a>",
        "<a>\xf4\x90\x80\x80</a>",
        "<a><![CDATA[\x01]]></a>",
        // The loader's own refusals are libxml2's lines too.
        kNs + "\n<b nc:operation=\"frob\"/></a>",
        kNs + "\n<b h:colour=\"red\"/></a>",
        "<a>\n<b>text<c/></b></a>",
        nested(257),
    };
    for (const std::string &xml : cases) {
        std::string shown = ocpxml::quoted(xml, 200);
        EXPECT_FALSE(load(xml, LoadWay::kScan).tree) << shown << ": taken";
        expect_as_libxml2(xml, shown);
    }
}

// A document longer than the reader's window, with every piece across its
// edges: the loader builds libxml2's tree.
TEST(XmlScan, LongDocumentsGiveLibxml2sTree)
{
    std::string xml = "<?xml version=\"1.0\"?>\n<inventory xmlns=\"urn:a\" xmlns:p=\"urn:p\">";
    for (int i = 0; xml.size() < 3 * 1024 * 1024; i++)
        xml += "<entity p:n=\"" + std::to_string(i) + "&amp;\r\n\"><name>" + std::to_string(i) +
               " &lt;\xc3\xa9\xf0\x9f\x98\x80\r\n</name><!-- " + std::string(i % 97, '-' + 1) +
               " --><p:v><![CDATA[\r\n]]]></p:v><?pi " + std::to_string(i) + "?></entity>\r\n";
    xml += "</inventory>\n";
    EXPECT_TRUE(load(xml, LoadWay::kScan).tree);
    EXPECT_TRUE(ocptest::ScanLog::of(xml, xml.size() + 1) == ocptest::ScanLog::of_libxml2(xml));
    expect_as_libxml2(xml, "long document");
    // Pieces longer than the window grow it, up to a bound past which
    // libxml2 reads them.
    std::string big = "<a><!--" + std::string(600000, 'c') + "--><b x='" +
                      std::string(300000, 'v') + "'/><c>" + std::string(2000000, 't') + "</c></a>";
    EXPECT_TRUE(load(big, LoadWay::kScan).tree);
    expect_as_libxml2(big, "long pieces");
    std::string huge = "<a><![CDATA[" + std::string(5000000, 'd') + "]]></a>";
    EXPECT_FALSE(load(huge, LoadWay::kScan).tree);
    expect_as_libxml2(huge, "a piece past the bound");
}

// A file goes the same two ways: the error a file gives names it and its line
// as libxml2 says them.
TEST(XmlScan, FilesLoadAsTheirTexts)
{
    const std::string docs[] = {
        "<a xmlns=\"urn:a\">\n  <b>x</b>\n</a>\n",
        "<a>\n\n<!DOCTYPE a>\n</a>",
        "<a>\n<b>\n</a>",
        "<a>\n<b>&undefined;</b></a>",
    };
    for (const std::string &xml : docs) {
        std::string path = ::testing::TempDir() + "scan-doc.xml";
        FILE *f = fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        fwrite(xml.data(), 1, xml.size(), f);
        fclose(f);
        std::string file_error, text_error, where;
        Tree from_file(ocpxml::load_file(path, &file_error));
        Tree from_text(ocpxml::load_way(xml, path, &text_error, LoadWay::kLibxml2));
        ASSERT_EQ(!from_file, !from_text) << xml;
        if (from_text)
            EXPECT_TRUE(ocptest::same_tree(tesk_tree_root(from_file.get()),
                                           tesk_tree_root(from_text.get()), &where))
                << xml << " at " << where;
        else
            EXPECT_EQ(file_error, text_error);
        remove(path.c_str());
    }
}

} // namespace
