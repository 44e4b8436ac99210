// The host's XML loader and renderer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <libxml/xmlwriter.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support.h"
#include "xmlio.h"
#include "xmlio_ieeefloat.h"

namespace {

using ocptest::find;

// The expected texts further down spell these URIs out in full instead of using the constants, so
// a change to one of them has to be made in both places.
constexpr const char *kOc = "http://openconfig.net/yang/platform";
constexpr const char *kOperNs = "http://varnok.example/ns/yang/Varnok-ZEM-ZQ-invmgr-oper";
constexpr const char *kCfgNs = "http://varnok.example/ns/yang/Varnok-ZEM-ZQ-invmgr-cfg";

// Frees a whole tree, nodes included, when its Tree goes out of scope. unique_ptr doesn't call its
// deleter on null, so a refused load needs no special handling.
struct TreeFree {
    void operator()(tesk_tree_t *t) const { tesk_tree_free(t); }
};
using Tree = std::unique_ptr<tesk_tree_t, TreeFree>;

// The name in.xml is only a label for messages; the text comes from the string. EXPECT is used
// because gtest's ASSERT macros need a function returning void, so a failed load is reported here
// and still returned as null. Callers that go on to look inside the tree therefore ASSERT on it
// first.
Tree load_ok(const std::string &xml)
{
    std::string error;
    Tree t(ocpxml::load(xml, "in.xml", &error));
    EXPECT_TRUE(t) << error;
    return t;
}

// Loads text that must be refused and returns the message for the caller to check. If the loader
// accepts it, the failure shows the input and the returned message is whatever the loader left
// there.
std::string load_error(const std::string &xml)
{
    std::string error;
    Tree t(ocpxml::load(xml, "in.xml", &error));
    EXPECT_FALSE(t) << "accepted: " << xml;
    return error;
}

// Looks up a path counted from the tree's root, which sits above the document element, so paths
// start with the top tag, as in "inventory/entities". A missing path is recorded as a failure and
// comes back as null. Lookups relative to some other node call find directly.
tesk_node_t *at(const Tree &t, const std::string &path)
{
    tesk_node_t *n = find(tesk_tree_root(t.get()), path);
    EXPECT_TRUE(n) << path;
    return n;
}

// The loader resolves nc:operation into edit_op on each node: a node's own attribute wins,
// otherwise the parent's operation is taken over, and merge is the start value. A list entry's key
// is the exception and stays merge unless it has its own attribute. For entry A, delete reaches
// config and config/name, but not A's key; properties switches its subtree to merge, where the
// inner name sets remove for itself.
TEST(XmlLoad, EditOperationsAreInheritedButNotByListKeys)
{
    Tree t = load_ok(R"(<components xmlns="http://openconfig.net/yang/platform"
            xmlns:nc="urn:ietf:params:xml:ns:netconf:base:1.0">
          <component nc:operation="delete">
            <name>A</name>
            <config><name>A</name></config>
            <properties nc:operation="merge">
              <property><name nc:operation="remove">p</name><config/></property>
            </properties>
            <subcomponents>
              <subcomponent><name>S</name><state/></subcomponent>
            </subcomponents>
          </component>
          <component nc:operation="replace"><name>B</name></component>
          <component><name>C</name><state/></component>
        </components>)");
    ASSERT_TRUE(t);
    tesk_node_t *comps = at(t, "components");
    ASSERT_EQ(comps->child_count, 3u);
    // The entries share one tag, so a path can't tell them apart; they are picked by position in
    // the children array instead.
    tesk_node_t *a = &comps->children[0];
    const struct {
        tesk_node_t *from;
        const char *path;
        uint32_t op;
    } cases[] = {
        {comps, "", EDIT_MERGE},
        {a, "", EDIT_DELETE},
        {a, "name", EDIT_MERGE}, // the key names the entry
        {a, "config", EDIT_DELETE},
        {a, "config/name", EDIT_DELETE}, // not a key: its parent is no list entry
        {a, "properties", EDIT_MERGE},
        {a, "properties/property", EDIT_MERGE},
        {a, "properties/property/name", EDIT_REMOVE}, // a key's own attribute holds
        {a, "subcomponents/subcomponent", EDIT_DELETE},
        {a, "subcomponents/subcomponent/name", EDIT_MERGE},
        {a, "subcomponents/subcomponent/state", EDIT_DELETE},
        {&comps->children[1], "", EDIT_REPLACE},
        {&comps->children[1], "name", EDIT_MERGE},
        {&comps->children[2], "state", EDIT_MERGE},
    };
    for (const auto &c : cases) {
        // An empty path stands for the starting node itself, which find is not asked for.
        tesk_node_t *n = *c.path ? find(c.from, c.path) : c.from;
        ASSERT_TRUE(n) << c.path;
        EXPECT_EQ(n->edit_op, c.op) << (c.from == a ? "A/" : "") << c.path;
    }
}

// The same key rule for the native model, over two list levels. The create on inventory passes
// down through entities to the entity, while the names of both the entity and the nested subentity
// stay merge.
TEST(XmlLoad, NativeListKeysStayMergeToo)
{
    Tree t = load_ok(R"(<inventory xmlns="http://varnok.example/ns/yang/Varnok-ZEM-ZQ-invmgr-oper"
          xmlns:nc="urn:ietf:params:xml:ns:netconf:base:1.0" nc:operation="create">
          <entities><entity><name>E</name><subentities><subentity><name>S</name>
          </subentity></subentities></entity></entities></inventory>)");
    ASSERT_TRUE(t);
    EXPECT_EQ(at(t, "inventory/entities/entity")->edit_op, uint32_t{EDIT_CREATE});
    EXPECT_EQ(at(t, "inventory/entities/entity/name")->edit_op, uint32_t{EDIT_MERGE});
    EXPECT_EQ(at(t, "inventory/entities/entity/subentities/subentity/name")->edit_op,
              uint32_t{EDIT_MERGE});
}

// Covers what becomes a node and what becomes a value. Comments and processing instructions leave
// no node, so entities has seven children: description, empty, blank, text, cdata, spaced and
// plain.
TEST(XmlLoad, ValuesNamespacesAndLayout)
{
    Tree t = load_ok("<!-- c --><inventory xmlns=\"urn:a\">\n  <entities>\n"
                     "    <description/>\n    <empty></empty>\n    <blank>  </blank>\n"
                     "    <text>a &amp; b</text>\n    <cdata><![CDATA[<x>]]></cdata>\n"
                     "    <spaced> x </spaced>\n    <plain xmlns=\"\">v</plain>\n"
                     "    <?pi data?>\n  </entities>\n</inventory>\n");
    ASSERT_TRUE(t);
    tesk_node_t *root = tesk_tree_root(t.get());
    ASSERT_EQ(root->child_count, 1u);
    EXPECT_EQ(ocpxml::document_element(t.get()), &root->children[0]);
    tesk_node_t *e = at(t, "inventory/entities");
    EXPECT_EQ(e->child_count, 7u);
    // The line breaks and indentation between child elements are blank text, which must not turn
    // into a value of the parent.
    EXPECT_EQ(e->value, nullptr);
    EXPECT_STREQ(e->ns, "urn:a");
    // Three spellings of an element without content load alike: null value and no NODE_HAS_VALUE.
    // Two blanks inside blank count as nothing, whereas the blanks around x in spaced are kept,
    // since that text is not wholly blank.
    for (const char *selection : {"description", "empty", "blank"}) {
        tesk_node_t *n = find(e, selection);
        ASSERT_TRUE(n);
        EXPECT_EQ(n->value, nullptr) << selection;
        EXPECT_FALSE(n->node_flags & NODE_HAS_VALUE) << selection;
    }
    const struct {
        const char *tag, *value;
    } values[] = {{"text", "a & b"}, {"cdata", "<x>"}, {"spaced", " x "}, {"plain", "v"}};
    for (const auto &v : values) {
        tesk_node_t *n = find(e, v.tag);
        ASSERT_TRUE(n);
        EXPECT_STREQ(n->value, v.value);
        EXPECT_TRUE(n->node_flags & NODE_HAS_VALUE) << v.tag;
    }
    // xmlns="" takes the element out of the inherited urn:a, and the loader records that as a null
    // ns, not as an empty string. The renderer turns a null ns back into xmlns="" below a parent
    // that has one.
    EXPECT_EQ(find(e, "plain")->ns, nullptr);
}

// Attributes in the host namespace set flags on the node and are not data. An XPath error changes
// the node's kind but keeps its text, and children-valid="false" clears the flag without dropping
// the children already there. Writing xpath-error="false" has the same effect as leaving it out.
TEST(XmlLoad, HostAttributesMarkNodes)
{
    Tree t = load_ok(R"(<inventory xmlns="urn:a" xmlns:h="urn:ocplat-map:host">
          <entities h:children-valid="false"><x/></entities>
          <node-id h:xpath-error="true">7</node-id>
          <other h:xpath-error="false" h:children-valid="true"><y/></other>
        </inventory>)");
    ASSERT_TRUE(t);
    tesk_node_t *err = at(t, "inventory/node-id");
    EXPECT_EQ(err->node_kind, NODE_KIND_ERROR);
    EXPECT_TRUE(err->mark_flags & MARK_XPATH_ERROR);
    EXPECT_STREQ(err->value, "7");
    EXPECT_FALSE(at(t, "inventory/entities")->node_flags & NODE_CHILDREN_VALID);
    EXPECT_EQ(at(t, "inventory/entities")->child_count, 1u);
    tesk_node_t *other = at(t, "inventory/other");
    EXPECT_TRUE(other->node_flags & NODE_CHILDREN_VALID);
    EXPECT_NE(other->node_kind, NODE_KIND_ERROR);
    EXPECT_FALSE(other->mark_flags & MARK_XPATH_ERROR);
}

// Each refusal must give a one-line message that starts with the file label and, where the table
// gives one, the line number. The table mixes errors found by libxml2 with the loader's own rules
// on operations, host attributes, mixed content, document types and text length.
TEST(XmlLoad, BadInputNamesFileAndLine)
{
    const struct {
        // A std::string, because one input contains a NUL byte: it is built with an explicit
        // length of 7, where a plain literal would end at the NUL after the line break.
        std::string xml;
        // Rows with just "in.xml:" leave the line number open; the others pin it down, as
        // "in.xml:3: " does for a closing tag on the third line.
        const char *error_start;
        // An empty text here asks for nothing, since find of an empty string succeeds at position
        // 0. The length rows sit just past the limit of 10000000: one has a single byte too many,
        // and another has 9999990 bytes of text plus 11 of CDATA, 10000001 together, so the pieces
        // must be added up.
        const char *mentions;
    } cases[] = {
        {"<a>\n<b>\n</a>", "in.xml:3: ", "mismatch"},
        {"", "in.xml:", ""},
        {"<a>\n<x:b/></a>", "in.xml:2: ", "prefix"},
        {"<a xmlns:nc=\"urn:ietf:params:xml:ns:netconf:base:1.0\">\n<b nc:operation=\"frob\"/></a>",
         "in.xml:2: ", "unknown operation \"frob\""},
        {"<a xmlns:h=\"urn:ocplat-map:host\">\n\n<b h:xpath-error=\"yes\"/></a>", "in.xml:3: ",
         "true or false"},
        {"<a xmlns:h=\"urn:ocplat-map:host\" h:colour=\"red\"/>", "in.xml:1: ", "host attribute colour"},
        {"<a>\n<b>text<c/></b></a>", "in.xml:2: ", "mixes text"},
        // No document type declaration, whatever it declares or wherever it stands: an
        // internal subset could default attributes, the edit operation among them.
        {"<!DOCTYPE a [<!ENTITY e \"zz\">]>\n<a>&e;</a>", "in.xml:1: ", "document type"},
        {"<?xml version=\"1.0\"?>\n<!-- a -->\n<!DOCTYPE components [\n"
         "<!ATTLIST component nc:operation CDATA \"delete\">]>\n<components/>",
         "in.xml:3: ", "document type declaration is not accepted"},
        {"\n<!DOCTYPE a>\n<a/>", "in.xml:2: ", "document type"},
        {"<!DOCTYPE a SYSTEM \"http://192.0.2.1/a.dtd\"><a>v</a>", "in.xml:1: ", "document type"},
        {"<a>&undefined;</a>", "in.xml:1: ", "undefined"},
        {"<a>\n\n\n  <b>x &amp; &foo; y</b>\n</a>", "in.xml:4: ", "'foo'"},
        // Bytes the declared encoding cannot convert end the parse in its
        // decoder, which must not be halted from under it.
        {"<?xml version=\"1.0\" encoding=\"UTF-7\"?><!-- a\\'b --><a/>", "in.xml:",
         "conversion failed"},
        // libxml2 gives the bad bytes on a line of their own.
        {"<a>\n<b>\xff\xfe</b></a>", "in.xml:2: ", "not proper UTF-8"},
        {"<a>\n<b>\x01</b></a>", "in.xml:2: ", "invalid Char"},
        {std::string("<a>\n\0</a>", 7), "in.xml:2: ", ""},
        {"<a>\n<b>" + std::string(ocpxml::kMaxTextBytes + 1, 'x') + "</b></a>", "in.xml:2: ",
         "text of element b is longer than 10000000 bytes"},
        {"<a>\n<b>" + std::string(ocpxml::kMaxTextBytes - 10, 'x') + "<![CDATA[0123456789x]]></b></a>",
         "in.xml:2: ", "longer than 10000000"},
        // Blank text is no value, but is held until an element comes.
        {"<a>\n" + std::string(ocpxml::kMaxTextBytes, ' ') + "\n</a>", "in.xml:2: ",
         "longer than 10000000"},
    };
    for (const auto &c : cases) {
        std::string error = load_error(c.xml);
        // Some inputs are about ten million bytes long, so failures print this quoted form and not
        // the input itself.
        std::string shown = ocpxml::quoted(c.xml, 120);
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(error.rfind(c.error_start, 0), 0u) << shown << " -> " << error;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << shown << " -> " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << shown << " -> " << error;
        EXPECT_EQ(error.find("loop"), std::string::npos) << shown << " -> " << error;
        // Keeps messages short even when the offending text is huge: the loader must not copy its
        // input into the error.
        EXPECT_LT(error.size(), 400u) << shown;
    }
    // A document with a comment but no element is refused too. Only the label is checked, since no
    // line is expected of the message.
    EXPECT_NE(load_error("<!-- nothing -->").find("in.xml"), std::string::npos);
}

// libxml2's limit on one text node holds for the text of an element however it
// is written.
TEST(XmlLoad, TextUpToTheLimitIsAValue)
{
    // Both values are exactly 10000000 bytes, the largest accepted. The second is 9999999 bytes of
    // text plus one "<" from a CDATA section, so the limit applies to the joined text and includes
    // its last byte.
    std::string value(ocpxml::kMaxTextBytes, 'x');
    Tree t = load_ok("<a><b>" + value + "</b></a>");
    ASSERT_TRUE(t);
    EXPECT_EQ(strlen(at(t, "a/b")->value), ocpxml::kMaxTextBytes);
    value.resize(ocpxml::kMaxTextBytes - 1);
    t = load_ok("<a><b>" + value + "<![CDATA[<]]></b></a>");
    ASSERT_TRUE(t);
    EXPECT_EQ(strlen(at(t, "a/b")->value), ocpxml::kMaxTextBytes);
}

TEST(XmlLoad, DeepNestingIsRefusedByTheParserLimit)
{
    std::string xml;
    for (int i = 0; i < 10000; i++)
        xml += "<a>";
    for (int i = 0; i < 10000; i++)
        xml += "</a>";
    EXPECT_EQ(load_error(xml), "in.xml:1: elements nested deeper than 256");
    // Wraps the string from the inside out, one pair of tags a round, so it ends up exactly 256
    // elements deep.
    std::string deepest;
    for (int i = 0; i < 256; i++)
        deepest = "<a>" + deepest + "</a>";
    EXPECT_TRUE(load_ok(deepest));
}

// ---- renderer ------------------------------------------------------------------

struct Built {
    Tree tree;
    tesk_node_t *root;
};

// One tree per kind from a small description: each node (tag, ns, value) under
// the node of the given index (-1: top level), in order.
struct NodeRow {
    int parent;
    const char *tag, *ns, *value;
};

// Rows are added in order, and made[] is filled as it goes, so a row may refer only to rows above
// it. N comes from the array itself. The returned root is the one tesk_tree_finalize gives, and
// tests find their nodes again from it instead of using the pointers made here.
template <size_t N>
Built build(tesk_tree_kind_t kind, const NodeRow (&rows)[N])
{
    Tree t(tesk_tree_new(kind));
    tesk_node_t *made[N];
    for (size_t i = 0; i < N; i++)
        made[i] = tesk_tree_add_child(t.get(), rows[i].parent < 0 ? nullptr : made[rows[i].parent],
                                      rows[i].tag, rows[i].ns, rows[i].value);
    tesk_node_t *root = tesk_tree_finalize(t.get());
    return {std::move(t), root};
}

// An empty error is the sign of success: when render refuses a tree it returns an empty string and
// sets the message.
std::string render_ok(const Tree &t)
{
    std::string error;
    std::string xml = ocpxml::render(t.get(), &error);
    EXPECT_EQ(error, "");
    return xml;
}

// In a request a node without a value is a selection and is written as an empty tag. Nodes left at
// merge get no attribute, so only the entity and its attributes carry one. The nc prefix is
// declared once, on the top element.
TEST(XmlRender, RequestShowsSelectionsMatchesAndEditOperations)
{
    const NodeRow rows[] = {
        {-1, "inventory", kOperNs, nullptr},
        {0, "entities", kOperNs, nullptr},
        {1, "entity", kOperNs, nullptr},
        {2, "name", kOperNs, "0/0 & <1>"},
        {2, "attributes", kOperNs, nullptr},
        {4, "description", kOperNs, nullptr},
        {4, "serial-number", kOperNs, ""}, // an empty text selects in a request
    };
    Built b = build(TESK_TREE_REQUEST, rows);
    // Set after the tree has been finalized; render reads edit_op from the nodes as they are when
    // it is called.
    find(b.root, "inventory/entities/entity")->edit_op = EDIT_DELETE;
    find(b.root, "inventory/entities/entity/attributes")->edit_op = EDIT_REMOVE;
    EXPECT_EQ(render_ok(b.tree),
              "<inventory xmlns=\"http://varnok.example/ns/yang/Varnok-ZEM-ZQ-invmgr-oper\""
              " xmlns:nc=\"urn:ietf:params:xml:ns:netconf:base:1.0\">\n"
              "  <entities>\n"
              "    <entity nc:operation=\"delete\">\n"
              "      <name>0/0 &amp; &lt;1&gt;</name>\n"
              "      <attributes nc:operation=\"remove\">\n"
              "        <description/>\n"
              "        <serial-number/>\n"
              "      </attributes>\n"
              "    </entity>\n"
              "  </entities>\n"
              "</inventory>\n");
}

// An XML document can have only one top element, so two top-level nodes go inside a native-request
// element in the host's own namespace, and each declares its own namespace again below it. With a
// single top node, as in the test before, no wrapper is written. As no node has an operation other
// than merge, nc is not declared either.
TEST(XmlRender, BothNativeRootsShareOneWrapper)
{
    const NodeRow rows[] = {
        {-1, "inventory", kOperNs, nullptr},
        {-1, "inventory-configurations", kCfgNs, nullptr},
        {1, "entity", kCfgNs, nullptr},
        {2, "name", kCfgNs, "A"},
    };
    Built b = build(TESK_TREE_REQUEST, rows);
    EXPECT_EQ(render_ok(b.tree),
              "<native-request xmlns=\"urn:ocplat-map:host\">\n"
              "  <inventory xmlns=\"http://varnok.example/ns/yang/Varnok-ZEM-ZQ-invmgr-oper\"/>\n"
              "  <inventory-configurations"
              " xmlns=\"http://varnok.example/ns/yang/Varnok-ZEM-ZQ-invmgr-cfg\">\n"
              "    <entity>\n"
              "      <name>A</name>\n"
              "    </entity>\n"
              "  </inventory-configurations>\n"
              "</native-request>\n");
}

// An identity's namespace has to be in scope where its prefix is used, so the prefixes are
// gathered on the top element, in the order the values come up. Two of the namespaces have fixed
// prefixes; urn:example:identities has none and gets the generated ns1.
TEST(XmlRender, ReplyWritesIdentitiesWithDeclaredPrefixes)
{
    const NodeRow rows[] = {
        {-1, "components", kOc, nullptr},
        {0, "component", kOc, nullptr},
        {1, "name", kOc, "A"},
        {1, "state", kOc, nullptr},
        {3, "type", kOc, "LINECARD"},
        {3, "description", kOc, ""}, // an empty value stays a value in a reply
        {3, "alarm-severity", kOc, "MINOR"},
        {3, "oper-status", kOc, "X"},
        {3, "enabled", kOc, "true"}, // a boolean: its value namespace gives no prefix
        {3, "plain", nullptr, "Y"},
    };
    Built b = build(TESK_TREE_REPLY, rows);
    tesk_node_t *state = find(b.root, "components/component/state");
    const struct {
        const char *tag, *value_ns;
    } marks[] = {{"type", "http://openconfig.net/yang/platform-types"},
                 {"alarm-severity", "http://openconfig.net/yang/alarms/types"},
                 {"oper-status", "urn:example:identities"},
                 {"enabled", "http://openconfig.net/yang/platform-types"}};
    // A value's namespace takes two settings, the pointer and the MARK_VALUE_NS flag, and the
    // tests set them together.
    for (const auto &m : marks) {
        tesk_node_t *n = find(state, m.tag);
        n->value_ns = m.value_ns;
        n->mark_flags |= MARK_VALUE_NS;
    }
    find(state, "plain")->edit_op = EDIT_DELETE; // edit operations are no part of a reply
    EXPECT_EQ(render_ok(b.tree),
              "<components xmlns=\"http://openconfig.net/yang/platform\""
              " xmlns:oc-platform-types=\"http://openconfig.net/yang/platform-types\""
              " xmlns:oc-alarm-types=\"http://openconfig.net/yang/alarms/types\""
              " xmlns:ns1=\"urn:example:identities\">\n"
              "  <component>\n"
              "    <name>A</name>\n"
              "    <state>\n"
              "      <type>oc-platform-types:LINECARD</type>\n"
              "      <description></description>\n"
              "      <alarm-severity>oc-alarm-types:MINOR</alarm-severity>\n"
              "      <oper-status>ns1:X</oper-status>\n"
              "      <enabled>true</enabled>\n"
              "      <plain xmlns=\"\">Y</plain>\n"
              "    </state>\n"
              "  </component>\n"
              "</components>\n");
}

// An augment's leaves declare their namespace below a parent of the base
// model; ieeefloat32 leaves print as the base64 of the number's IEEE-754
// single in network byte order, and any text that is no number as it is.
TEST(XmlRender, AugmentLeavesDeclareTheirNamespaceAndFloatsAreBinary)
{
    const char *psu = "http://openconfig.net/yang/platform/psu";
    // Only the tag and namespace together select the binary form. The psu capacity of 3000 is
    // 0x453B8000 as a single, so the bytes 45 3B 80 00 come out as RTuAAA==. The capacity in the
    // base namespace, and enabled in the psu one, keep their digits.
    const NodeRow rows[] = {
        {-1, "components", kOc, nullptr},
        {0, "component", kOc, nullptr},
        {1, "power-supply", kOc, nullptr},
        {2, "state", kOc, nullptr},
        {3, "capacity", psu, "3000"},
        {3, "enabled", psu, "3000"},       // a boolean, not a float
        {3, "output-power", psu, "n/a"},   // no number
        {1, "state", kOc, nullptr},
        {7, "capacity", kOc, "3000"},      // not the psu module's
    };
    Built b = build(TESK_TREE_REPLY, rows);
    EXPECT_EQ(render_ok(b.tree),
              "<components xmlns=\"http://openconfig.net/yang/platform\">\n"
              "  <component>\n"
              "    <power-supply>\n"
              "      <state>\n"
              "        <capacity xmlns=\"http://openconfig.net/yang/platform/psu\">"
              "RTuAAA==</capacity>\n"
              "        <enabled xmlns=\"http://openconfig.net/yang/platform/psu\">3000</enabled>\n"
              "        <output-power xmlns=\"http://openconfig.net/yang/platform/psu\">"
              "n/a</output-power>\n"
              "      </state>\n"
              "    </power-supply>\n"
              "    <state>\n"
              "      <capacity>3000</capacity>\n"
              "    </state>\n"
              "  </component>\n"
              "</components>\n");

    // 12.5 is 0x41480000, giving QUgAAA==, and -1 is 0xBF800000, giving v4AAAA==. 255.99 has no
    // exact single and is rounded to 0x437FFD71, giving Q3/9cQ==. A leading point and an exponent
    // are allowed, but surrounding blanks, a missing exponent or a second point leave the text
    // untouched.
    const struct {
        const char *text, *printed;
    } cases[] = {
        {"12.5", "QUgAAA=="}, {"-1", "v4AAAA=="},   {"0", "AAAAAA=="},
        {".5", "PwAAAA=="},   {"1e3", "RHoAAA=="},  {"-2.5E-1", "voAAAA=="},
        {"255.99", "Q3/9cQ=="},
        // Texts strtof would read but that are no decimal number stay as they are.
        {"0x10", "0x10"}, {"inf", "inf"}, {"nan", "nan"}, {" 1", " 1"}, {"1 ", "1 "},
        {"", ""}, {"-", "-"}, {".", "."}, {"1e", "1e"}, {"1.5.2", "1.5.2"},
    };
    for (const char *tag : {"capacity", "input-current", "output-current", "input-voltage",
                            "output-voltage", "output-power"}) {
        for (const auto &c : cases) {
            // A zeroed node on the stack is enough, with no tree behind it: the tag and namespace
            // are set here, and the text is passed separately.
            tesk_node_t leaf{};
            leaf.tag = tag;
            leaf.ns = psu;
            EXPECT_STREQ(ocpxml::ieeefloat32_text(&leaf, c.text), c.printed)
                << tag << " " << c.text;
        }
    }
}

TEST(XmlRender, EmptyTreeAndBadTags)
{
    // Built by hand because build takes an array of at least one row. With no top node to write,
    // the renderer still gives a well-formed document, an empty data element in the host
    // namespace.
    Tree empty(tesk_tree_new(TESK_TREE_REPLY));
    tesk_tree_finalize(empty.get());
    EXPECT_EQ(render_ok(empty), "<data xmlns=\"urn:ocplat-map:host\"/>\n");

    // Covers an empty tag, a blank inside, a digit in front and a colon. The colon matters because
    // a node's namespace comes from its ns field: a tag such as x:y would bring in a prefix that
    // nothing declares.
    for (const char *tag : {"", "a b", "1st", "x:y"}) {
        const NodeRow rows[] = {{-1, "components", kOc, nullptr}, {0, tag, kOc, "v"}};
        Built b = build(TESK_TREE_REPLY, rows);
        std::string error;
        EXPECT_EQ(ocpxml::render(b.tree.get(), &error), "") << tag;
        EXPECT_NE(error.find("not an XML name"), std::string::npos) << tag;
    }
}

// What a file gets as the tree is written out: the bytes render gives; for a
// tree that cannot be written, nothing; a failed write is an error.
TEST(XmlRender, WritesToAFileAsItWalks)
{
    // Writes to a temporary file and reads it back. The position after writing is the number of
    // bytes written, and the rewind is needed before a stream that was written may be read. Bytes
    // left behind by a refused tree appear after "refused: ", so they can't go unnoticed.
    auto written = [](tesk_tree_t *tree, std::string *error) {
        std::unique_ptr<FILE, int (*)(FILE *)> f(tmpfile(), fclose);
        EXPECT_TRUE(f);
        bool ok = ocpxml::write(tree, f.get(), error);
        std::string text(static_cast<size_t>(ftell(f.get())), '\0');
        rewind(f.get());
        EXPECT_EQ(fread(text.data(), 1, text.size(), f.get()), text.size());
        return ok ? text : "refused: " + text;
    };
    const NodeRow rows[] = {{-1, "components", kOc, nullptr}, {0, "component", kOc, nullptr},
                            {1, "name", kOc, "A & B"}};
    Built good = build(TESK_TREE_REPLY, rows);
    std::string error;
    EXPECT_EQ(written(good.tree.get(), &error), render_ok(good.tree));
    EXPECT_EQ(error, "");

    // The bad tag is the last node in document order, after nodes that could have been written.
    // The result must still be exactly "refused: ", so the refusal has to come before any byte
    // reaches the file.
    const NodeRow bad[] = {{-1, "components", kOc, nullptr}, {0, "component", kOc, nullptr},
                           {1, "name", kOc, "A"}, {0, "no name", kOc, nullptr}};
    Built b = build(TESK_TREE_REPLY, bad);
    EXPECT_EQ(written(b.tree.get(), &error), "refused: ");
    EXPECT_NE(error.find("not an XML name: \"no name\""), std::string::npos) << error;

    // mkstemp replaces the six X characters in place, which is why it gets path.data(); afterwards
    // path holds the real name that unlink needs.
    std::string path = testing::TempDir() + "ocp-write-XXXXXX";
    int fd = mkstemp(path.data());
    ASSERT_GE(fd, 0);
    // The descriptor itself can be written to, but a stream opened with "r" refuses output, which
    // makes the write fail without needing a full disk. From here on fclose closes the descriptor
    // as well.
    std::unique_ptr<FILE, int (*)(FILE *)> read_only(fdopen(fd, "r"), fclose);
    // Drops the message left by the refused tree, so the prefix checked below can come only from
    // the failed write.
    error.clear();
    EXPECT_FALSE(ocpxml::write(good.tree.get(), read_only.get(), &error));
    EXPECT_EQ(error.rfind("cannot write", 0), 0u) << error;
    unlink(path.c_str());
}

// What write_built puts in a file, and whether it succeeds.
std::string built_bytes(tesk_tree_t *tree, bool *ok, std::string *error = nullptr)
{
    // If no temporary file can be had, f is null: ok becomes false, the text stays empty and the
    // file calls are skipped. A refused tree also gives an empty text, as the position is then
    // still 0.
    std::unique_ptr<FILE, int (*)(FILE *)> f(tmpfile(), fclose);
    *ok = f && ocpxml::write_built(tree, f.get(), error);
    std::string text(f ? static_cast<size_t>(ftell(f.get())) : 0, '\0');
    if (f) {
        rewind(f.get());
        text.resize(fread(text.data(), 1, text.size(), f.get()));
    }
    return text;
}

// What write_built puts in a file for a tree still being built: the bytes
// render gives once it is finalized, or nothing for a tree refused. The
// nodes are made in an order of their own, which here and there is not
// document order: an entry gets a child after the next entry is made.
TEST(XmlRender, WritesATreeAsBuiltAsOnceFinalized)
{
    constexpr const char *kTypes = "http://openconfig.net/yang/platform-types";
    constexpr const char *kAlarms = "http://openconfig.net/yang/alarms/types";
    constexpr const char *kOther = "urn:example:other-types";
    struct Mark {
        // An index into the case's rows, counted from 0 in the order the nodes are made.
        int node;
        uint32_t edit_op;
        const char *value_ns;
        const char *tag = nullptr; // one set on the record, when not NULL
    };
    struct Case {
        const char *name;
        tesk_tree_kind_t kind;
        std::vector<NodeRow> rows;
        std::vector<Mark> marks;
    };
    // Two entries; the first one's state is made after the second entry.
    auto two_entries = [](const char *late_tag) {
        // Row 5 belongs to the first entry but is made after the second entry, row 3. Document
        // order is therefore 0, 1, 2, 5, 6, 3, 4, 7: the LINECARD of row 6 comes before the FAN of
        // row 4, although it was made later.
        return std::vector<NodeRow>{
            {-1, "components", kOc, nullptr}, {0, "component", kOc, nullptr},
            {1, "name", kOc, "A"},            {0, "component", kOc, nullptr},
            {3, "type", kOc, "FAN"},          {1, late_tag, kOc, nullptr},
            {5, "type", kOc, "LINECARD"},     {3, "bad tag", kOc, nullptr}};
    };
    // The same without the bad tag.
    auto written = [&] {
        std::vector<NodeRow> rows = two_entries("state");
        // The bad tag is the last row, so taking it off leaves the numbers of the others
        // unchanged, and marks can go on using 4, 5 and 6.
        rows.pop_back();
        return rows;
    };
    const Case cases[] = {
        {"empty", TESK_TREE_REPLY, {}, {}},
        {"one top",
         TESK_TREE_REPLY,
         {{-1, "components", kOc, nullptr},
          {0, "component", kOc, nullptr},
          {1, "name", kOc, "A & B"},
          {1, "state", kOc, nullptr},
          {3, "type", kOc, "LINECARD"},
          {1, "config", kOc, nullptr}},
         {{4, EDIT_DELETE, kTypes}}},
        {"two tops",
         TESK_TREE_REQUEST,
         {{-1, "inventory", kOperNs, nullptr},
          {-1, "inventory-configurations", kCfgNs, nullptr},
          {1, "entity", kCfgNs, nullptr},
          {2, "name", kCfgNs, ""}},
         {{2, EDIT_DELETE, kTypes}}},
        {"bad tag",
         TESK_TREE_REPLY,
         {{-1, "components", kOc, nullptr}, {0, "component", kOc, nullptr}, {0, "no name", kOc, "v"}},
         {}},
        // Prefixes are declared in document order, not in the order made.
        {"value namespaces out of order",
         TESK_TREE_REPLY,
         written(),
         {{4, EDIT_MERGE, kAlarms}, {6, EDIT_MERGE, kTypes}}},
        {"generated prefixes out of order",
         TESK_TREE_REPLY,
         written(),
         {{4, EDIT_MERGE, kOther}, {6, EDIT_MERGE, kAlarms}}},
        {"one value namespace, an edit in a reply",
         TESK_TREE_REPLY,
         written(),
         {{4, EDIT_MERGE, kTypes}, {6, EDIT_DELETE, kTypes}}},
        {"an edit deep in a request",
         TESK_TREE_REQUEST,
         written(),
         {{6, EDIT_REMOVE, nullptr}}},
        // The first bad tag in document order is named, not the first made.
        {"bad tags out of order", TESK_TREE_REPLY, two_entries("late tag"), {}},
        {"a record's tag set bad", TESK_TREE_REPLY, written(), {{5, EDIT_MERGE, nullptr, "a:b"}}},
    };
    for (const Case &c : cases) {
        Tree t(tesk_tree_new(c.kind));
        std::vector<tesk_node_t *> made;
        for (const NodeRow &s : c.rows)
            made.push_back(tesk_tree_add_child(t.get(), s.parent < 0 ? nullptr : made[s.parent],
                                               s.tag, s.ns, s.value));
        // Applied straight to the records, before the tree is finalized, so write_built has to
        // read operations, value namespaces and changed tags from there. A tag set this way has
        // not gone through tesk_tree_add_child.
        for (const Mark &m : c.marks) {
            made[m.node]->edit_op = m.edit_op;
            if (m.tag)
                made[m.node]->tag = m.tag;
            if (m.value_ns) {
                made[m.node]->value_ns = m.value_ns;
                made[m.node]->mark_flags |= MARK_VALUE_NS;
            }
        }
        std::string built_error;
        bool ok = false;
        // Must come before finalizing, since writing an unfinished tree is what is being tested.
        // The same tree is finalized and rendered afterwards, so write_built also has to leave it
        // fit for that.
        std::string text = built_bytes(t.get(), &ok, &built_error);

        tesk_tree_finalize(t.get());
        std::string error;
        std::string rendered = ocpxml::render(t.get(), &error);
        // Both ways must agree on success, message and bytes. The last check adds that exactly one
        // of text and message is empty, so a refusal can't come with partial output.
        EXPECT_EQ(ok, error.empty()) << c.name;
        EXPECT_EQ(built_error, error) << c.name;
        EXPECT_EQ(text, rendered) << c.name;
        EXPECT_EQ(rendered.empty(), !error.empty()) << c.name;
    }
}

// The declarations and the tag named come from document order, as written.
TEST(XmlRender, DeclaresAndRefusesInDocumentOrder)
{
    Tree t(tesk_tree_new(TESK_TREE_REPLY));
    tesk_node_t *top = tesk_tree_add_child(t.get(), nullptr, "components", kOc, nullptr);
    tesk_node_t *first = tesk_tree_add_child(t.get(), top, "component", kOc, nullptr);
    tesk_node_t *second = tesk_tree_add_child(t.get(), top, "component", kOc, nullptr);
    tesk_node_t *b = tesk_tree_add_child(t.get(), second, "type", kOc, "FAN");
    // Made last, but it belongs to the first entry, so its namespace must be declared first. Going
    // by the order of creation would put ns1 ahead of oc-alarm-types.
    tesk_node_t *a = tesk_tree_add_child(t.get(), first, "type", kOc, "ALARM");
    a->value_ns = "http://openconfig.net/yang/alarms/types";
    b->value_ns = "urn:example:other-types";
    a->mark_flags |= MARK_VALUE_NS;
    b->mark_flags |= MARK_VALUE_NS;
    bool ok = false;
    std::string text = built_bytes(t.get(), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "<components xmlns=\"http://openconfig.net/yang/platform\" "
              "xmlns:oc-alarm-types=\"http://openconfig.net/yang/alarms/types\" "
              "xmlns:ns1=\"urn:example:other-types\">");

    // The tree was written once already and still takes new nodes. "bad:one" is made first, but
    // under the second entry, so the message must name "bad two", which stands earlier in the
    // document.
    tesk_tree_add_child(t.get(), second, "bad:one", kOc, nullptr);
    tesk_tree_add_child(t.get(), first, "bad two", kOc, nullptr);
    std::string error;
    EXPECT_EQ(built_bytes(t.get(), &ok, &error), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "a node's tag is not an XML name: \"bad two\"");

    // Nodes added by number, which have no record, are refused alike.
    Tree u(tesk_tree_new(TESK_TREE_REPLY));
    // Here nodes are known by numbers instead of pointers: 0 as the parent means top level, and
    // the number returned serves as the parent of the next call. The error string still holds the
    // message about "bad two", so the last check also shows that it is replaced.
    uint32_t node = tesk_tree_add_built(u.get(), 0, "components", kOc, nullptr);
    tesk_tree_add_built(u.get(), tesk_tree_add_built(u.get(), node, "component", kOc, nullptr),
                        "no name", kOc, "v");
    EXPECT_EQ(built_bytes(u.get(), &ok, &error), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "a node's tag is not an XML name: \"no name\"");
}

// Sealing lays a tree out in the memory of the records it has copied: the
// tree it gives is the one finalizing gives, however the nodes were added
// (here the children of many parents, added by turns, so that their records
// are copied out of the order they were made in).
TEST(XmlRender, ASealedTreeIsTheFinalizedOne)
{
    // Builds the same tree each time it is called: one top node, 300 components, four children for
    // each of those in turns, and 300 descriptions under a single child, 1801 added nodes in all.
    // Siblings are thus made far apart from each other, and one list is long.
    auto grow = [](tesk_tree_t *t) {
        tesk_node_t *top = tesk_tree_add_child(t, nullptr, "components", kOc, nullptr);
        std::vector<tesk_node_t *> parents;
        for (int i = 0; i < 300; i++)
            parents.push_back(tesk_tree_add_child(t, top, "component", kOc, nullptr));
        for (int round = 0; round < 4; round++)
            for (size_t i = 0; i < parents.size(); i++) {
                // This string is gone by the end of the round, long before the tree is rendered,
                // so the test relies on the tree keeping its own copy of the text.
                std::string value = std::to_string(round) + "/" + std::to_string(i);
                tesk_node_t *kid = tesk_tree_add_child(t, parents[i], round ? "state" : "name",
                                                       kOc, round ? nullptr : value.c_str());
                if (round == 3 && i == 150)
                    for (int j = 0; j < 300; j++) // longer than a chunk of records
                        tesk_tree_add_child(t, kid, "description", kOc,
                                            (value + "/" + std::to_string(j)).c_str());
            }
    };
    // Two trees are grown the same way because each is completed only once, one by finalizing and
    // the other by sealing.
    Tree finalized(tesk_tree_new(TESK_TREE_INPUT));
    grow(finalized.get());
    tesk_tree_finalize(finalized.get());
    Tree sealed(tesk_tree_new(TESK_TREE_INPUT));
    grow(sealed.get());
    tesk_tree_seal(sealed.get());
    EXPECT_EQ(tesk_tree_node_count(sealed.get()), tesk_tree_node_count(finalized.get()));
    std::string expected = render_ok(finalized);
    EXPECT_EQ(render_ok(sealed), expected);
    // The name of the last component, made in round 0. It shows that the compared text holds the
    // real tree, as two equal but empty results would also pass the check above.
    EXPECT_NE(expected.find("<name>0/299</name>"), std::string::npos);
}

// libxml2's text writer, indenting by two blanks, over the same tree: the
// layout and escaping the renderer keeps.
void writer_node(xmlTextWriter *w, const tesk_node_t *n, const char *parent_ns)
{
    xmlTextWriterStartElement(w, BAD_CAST n->tag);
    if (!n->ns != !parent_ns || (n->ns && strcmp(n->ns, parent_ns) != 0))
        xmlTextWriterWriteAttribute(w, BAD_CAST "xmlns", BAD_CAST(n->ns ? n->ns : ""));
    // The call is made for an empty value as well: it closes the start tag, so the element ends up
    // as <empty></empty>. Without the call, the end step shortens the element to <empty/>.
    if (n->node_flags & NODE_HAS_VALUE)
        xmlTextWriterWriteString(w, BAD_CAST(n->value ? n->value : ""));
    for (uint32_t i = 0; n->children && i < n->child_count; i++)
        writer_node(w, &n->children[i], n->ns);
    xmlTextWriterEndElement(w);
}

// Writes the first top-level node only, so it suits trees with a single one, and starts no
// document, so there is no XML declaration, just as in the renderer's output.
std::string libxml2_writer(tesk_node_t *root)
{
    xmlBuffer *buf = xmlBufferCreate();
    xmlTextWriter *w = xmlNewTextWriterMemory(buf, 0);
    xmlTextWriterSetIndent(w, 1);
    xmlTextWriterSetIndentString(w, BAD_CAST "  ");
    writer_node(w, &root->children[0], nullptr);
    // Freeing the writer flushes what it still holds into the buffer, so this must happen before
    // the buffer is read. The buffer is not the writer's to free and is released separately.
    xmlFreeTextWriter(w);
    std::string text(reinterpret_cast<const char *>(xmlBufferContent(buf)), xmlBufferLength(buf));
    xmlBufferFree(buf);
    return text;
}

TEST(XmlRender, LaysOutAndEscapesAsLibxml2sWriter)
{
    // Starts at 1 because a zero byte would end the C string. The result includes control
    // characters and bytes that are not valid UTF-8; the point is not a well-formed document but
    // that both writers treat each byte alike.
    std::string every_byte;
    for (int c = 1; c < 256; c++)
        every_byte += static_cast<char>(c);
    // Attribute values have escaping rules of their own, so this namespace contains quotes, markup
    // characters, a tab, both line-end characters and multi-byte UTF-8.
    const char *odd_ns = "urn:x?a=\"1\"&b=<2>\t\n\r\xc3\xa9\xe2\x82\xac";
    // Besides escaping, the rows go through the namespace changes: deeper shares its parent's and
    // declares nothing, the leaf below it returns to the first one and declares it again, and last
    // has none. The both node mixes a value with children, where the indentation is easiest to get
    // wrong.
    const NodeRow rows[] = {
        {-1, "components", kOc, nullptr},
        {0, "component", kOc, nullptr},
        {1, "name", kOc, every_byte.c_str()},
        {1, "empty", kOc, ""},
        {1, "selection", odd_ns, nullptr},
        {4, "deeper", odd_ns, nullptr},
        {5, "leaf", kOc, "x"},
        {1, "both", kOc, "a value"}, // a value beside children
        {7, "child", kOc, "c"},
        {7, "sub", kOc, nullptr},
        {9, "leaf", kOc, "y"},
        {1, "last", nullptr, "z"},
    };
    // Requests are left out because they write an empty text as a selection, <empty/>, where
    // libxml2's writer gives <empty></empty>.
    for (tesk_tree_kind_t kind : {TESK_TREE_REPLY, TESK_TREE_INPUT}) {
        Built b = build(kind, rows);
        EXPECT_EQ(render_ok(b.tree), libxml2_writer(b.root));
    }
}

// Loading spreads an operation to the nodes below, and rendering writes it on each node that isn't
// merge. The input therefore has replace on config, its name and state too, or the output would be
// longer than the input. The component's own name is its key, stays merge and has no attribute.
TEST(XmlRender, LoadedRequestRendersBackTheSame)
{
    const std::string xml =
        "<components xmlns=\"http://openconfig.net/yang/platform\""
        " xmlns:nc=\"urn:ietf:params:xml:ns:netconf:base:1.0\">\n"
        "  <component nc:operation=\"replace\">\n"
        "    <name>0/0</name>\n"
        "    <config nc:operation=\"replace\">\n"
        "      <name nc:operation=\"replace\">x</name>\n"
        "    </config>\n"
        "    <state nc:operation=\"replace\"/>\n"
        "  </component>\n"
        "</components>\n";
    Tree t = load_ok(xml);
    ASSERT_TRUE(t);
    EXPECT_EQ(render_ok(t), xml);
}

} // namespace
