// Threshold settings of a temperature sensor becoming its alarm status,
// severity and threshold, and the walk down to them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support.h"
#include "support_entries.h"
#include "support_journal.h"
#include "support_memdb.h"

namespace {

using Lines = std::vector<std::string>;
using ocptest::added_values;

constexpr auto kOper = ymap_xo_oc_plat_varnokzemzqinvmgroper_lvla_inventory;
// Decimal 4660, which is how the expected error lines below spell it.
constexpr uint32_t kFailure = 0x1234u;
constexpr uint32_t RC_INVALID_ARGS = 0xaaf2a000u;
const std::string kPfx = "ymap_xo_oc_plat_varnokzemzqinvmgroper_";
const std::string kTemp = "/components/component/state/temperature/";
// The major class stands in the upper 16 bits and the sub class in the lower: 11 << 16 | 2 is
// 720898, read as class 11, sub class 2. Of the codes tried here it is the only one that yields
// alarms.
const std::string kSensor = std::to_string(11 << 16 | 2);

// The levels in the order the walker tests them, with their threshold values.
const std::vector<std::pair<std::string, std::string>> kLevels = {
    {"minor-hi", "60"}, {"major-hi", "70"},    {"minor-lo", "10"},
    {"major-lo", "5"},  {"critical-hi", "80"}, {"critical-lo", "0"},
};

// One threshold level as the input will show it. A fresh one is off, since both flags are "false".
// Clearing has_value or has_notification leaves the element out, while an empty text keeps it
// without content; the mappers meet these as different cases.
struct Level {
    std::string tag, value, evaluation = "false", notification = "false";
    bool has_value = true, has_notification = true;
    // Pasted straight after the tag name, so a text that is not empty must begin with a space.
    std::string notification_attrs; // e.g. an xpath error mark
};

std::string leaf(const std::string &tag, const std::string &text, const std::string &attrs = "")
{
    return text.empty() ? "<" + tag + attrs + "/>" : "<" + tag + attrs + ">" + text + "</" + tag + ">";
}

// The notification leaf comes last in the bag; it is the one that starts the alarm mappers for the
// lo levels.
std::string level_xml(const Level &l)
{
    return "<" + l.tag + "><thresh-bag>" +
           (l.has_value ? leaf("threshold-value", l.value) : "") +
           leaf("threshold-evaluation", l.evaluation) +
           (l.has_notification
                ? leaf("threshold-notification-enabled", l.notification, l.notification_attrs)
                : "") +
           "</thresh-bag></" + l.tag + ">";
}

// All six levels in the walker's order, those named on with both flags "true".
std::vector<Level> levels(const std::set<std::string> &on = {})
{
    std::vector<Level> out;
    for (const auto &[tag, value] : kLevels) {
        Level l;
        l.tag = tag;
        l.value = value;
        // A name in the set that matches no level is passed over without a failure, so a misspelt
        // one leaves its level off.
        if (on.count(tag))
            l.evaluation = l.notification = "true";
        out.push_back(l);
    }
    return out;
}

// Returns a reference into the vector so that a test can change one level in place. With
// duplicates it is the first that is found.
Level &level(std::vector<Level> &ls, const std::string &tag)
{
    for (Level &l : ls)
        if (l.tag == tag)
            return l;
    // The failure is recorded but the test runs on, so a valid reference must still come back;
    // this needs a vector with at least one level.
    ADD_FAILURE() << "no level " << tag;
    return ls[0];
}

// Builds a reply with a single entity. The class code "none" leaves out the whole inv-basic-bag,
// whereas an empty code keeps the bag with an empty leaf. With no levels and no extra text the
// result holds a literal <threshold></threshold>, which EmptyThresholdsAddNothing searches for and
// replaces.
std::string sensor(const std::vector<Level> &ls, const std::string &class_code = kSensor,
                   const std::string &threshold_extra = "")
{
    std::string threshold;
    for (const Level &l : ls)
        threshold += level_xml(l);
    std::string bag = "<inv-basic-bag>" + leaf("composite-class-code", class_code) + "</inv-basic-bag>";
    return "<inventory xmlns=\"http://varnok.example/ns/yang/Varnok-ZEM-ZQ-invmgr-oper\""
           " xmlns:h=\"urn:ocplat-map:host\" xmlns:f=\"urn:example:foreign\"><entities><entity>"
           "<name>T</name><attributes>" +
           (class_code == "none" ? "" : bag) + "<threshold>" + threshold + threshold_extra +
           "</threshold></attributes></entity></entities></inventory>";
}

// Needed by tests that read added values or lookups back from the run; those that look only at the
// output tree or the traces do without.
ocptest::Options journaled()
{
    ocptest::Options opt;
    opt.journal = true;
    return opt;
}

struct Alarms {
    Lines status, severity, threshold;
};

// Splits the adds by leaf. Order is kept within each list, but not between the lists, so a test of
// how the mappers interleave has to use alarm_mappers_run.
Alarms alarms_of(const ocptest::Run &run)
{
    return {added_values(run, kTemp + "alarm-status"), added_values(run, kTemp + "alarm-severity"),
            added_values(run, kTemp + "alarm-threshold")};
}

// A caller that passes no rc expects success, and a non-zero return code then fails the test here.
Alarms run_alarms(const std::string &xml, uint32_t *rc = nullptr)
{
    ocptest::Run run;
    ocptest::reply(run, kOper, xml, journaled());
    if (rc)
        *rc = run.rc;
    else
        EXPECT_EQ(run.rc, 0u);
    return alarms_of(run);
}

// The functions that logged "Start", in order, from the trace buffer
// ("#7: TRC: name:123 ctx=0x..,Start").
Lines starts(const ocptest::Run &run)
{
    Lines out;
    for (const std::string &line : run.traces) {
        size_t at = line.find(": TRC: ");
        if (at == std::string::npos || line.size() < 6 || line.compare(line.size() - 6, 6, ",Start"))
            continue;
        // Skips the seven characters of ": TRC: " and takes the text up to the next colon: in "#7:
        // TRC: name:123 ..." the mark is found at 2, the name starts at 9 and "name" is kept.
        at += 7;
        out.push_back(line.substr(at, line.find(':', at) - at));
    }
    return out;
}

// Keeps only the hand-written alarm mappers among the started functions and cuts their common
// prefix, leaving short names such as "severity_minor" in the order they ran.
Lines alarm_mappers_run(const ocptest::Run &run)
{
    Lines out;
    const std::string man = kPfx + "man_leaf_lvla_inventory_threshold_threshbag_alarm_";
    for (const std::string &f : starts(run))
        if (f.compare(0, man.size(), man) == 0)
            out.push_back(f.substr(man.size()));
    return out;
}

TEST(TemperatureAlarms, SeveritiesStatusAndThresholdsInWalkOrder)
{
    ocptest::Run run;
    // The mappers start at the lo levels: minor-lo starts severity_minor, major-lo severity_major,
    // and critical-lo the status followed by severity_critical. So MINOR with 10 comes before
    // CRITICAL with 80, although the critical level that is on is the hi one.
    ocptest::reply(run, kOper, sensor(levels({"minor-lo", "critical-hi"})), journaled());
    EXPECT_EQ(run.rc, 0u);
    Alarms a = alarms_of(run);
    EXPECT_EQ(a.status, Lines{"true"});
    EXPECT_EQ(a.severity, (Lines{"MINOR", "CRITICAL"}));
    EXPECT_EQ(a.threshold, (Lines{"10", "80"}));
    // severity_major runs too; with both major levels off it adds nothing.
    EXPECT_EQ(alarm_mappers_run(run),
              (Lines{"severity_minor", "severity_major", "status", "severity_critical"}));
}

TEST(TemperatureAlarms, ALevelIsOnOnlyWhenBothFlagsBeginWithTrue)
{
    // The flags are compared by their first four characters and by case: "trueish" counts as on,
    // "True" and "tru" do not.
    const struct {
        std::string evaluation, notification;
        bool on;
    } cases[] = {
        {"true", "true", true},  {"trueish", "true", true}, {"True", "true", false},
        {"tru", "true", false},  {"", "true", false},       {"false", "true", false},
        {"true", "false", false}, {"true", "TRUE", false},
    };
    for (const auto &c : cases) {
        std::vector<Level> ls = levels();
        level(ls, "minor-lo").evaluation = c.evaluation;
        level(ls, "minor-lo").notification = c.notification;
        Alarms a = run_alarms(sensor(ls));
        EXPECT_EQ(a.severity, c.on ? Lines{"MINOR"} : Lines{}) << c.evaluation << "/" << c.notification;
        // The status is added in either case, as "false" when no level is on, unlike the severity,
        // which is then left out.
        EXPECT_EQ(a.status, Lines{c.on ? "true" : "false"});
    }
}

TEST(TemperatureAlarms, OnlyTemperatureSensorsHaveAlarms)
{
    // Wrong sub class, wrong major class, empty, not a number, and no bag at all. Two levels are
    // on each time, so only the class can keep the alarms away.
    for (std::string code : {std::to_string(11 << 16 | 1), std::to_string(1 << 16 | 2),
                             std::string(""), std::string("abc"), std::string("none")}) {
        ocptest::Run run;
        ocptest::reply(run, kOper, sensor(levels({"minor-lo", "critical-lo"}), code), journaled());
        EXPECT_EQ(run.rc, 0u) << code;
        Alarms a = alarms_of(run);
        EXPECT_TRUE(a.status.empty() && a.severity.empty() && a.threshold.empty()) << code;
        if (code == "none") {
            // Once for each of the four alarm mappers, as each looks up the class for itself. A
            // failed lookup is logged and the reply still succeeds.
            EXPECT_EQ(run.count("ERR:tesk_map_get_node_info failed to get zq_class_index from "
                                "/inventory/entities/entity/attributes/inv-basic-bag Ignoring... "
                                "rc - " +
                                std::to_string((int)TESK_RC_NOT_FOUND) + " (null)"),
                      4u);
        } else {
            // The class pair the log should show: 720897 splits into 11 and 1, 65538 into 1 and 2,
            // and both the empty text and "abc" read as 0 and 0.
            std::string major = code == std::to_string(11 << 16 | 1) ? "11" : code == "abc" || code.empty() ? "0" : "1";
            std::string sub = major == "11" ? "1" : major == "1" ? "2" : "0";
            EXPECT_EQ(run.count("TRC:major_class and sub_class does not belong to TEMP sensor "
                                "major_class: " + major + " sub_class: " + sub + ".. Skipping"),
                      4u)
                << code;
        }
    }
}

TEST(TemperatureAlarms, HiThresholdIsPreferredWhenBothLevelsAreOn)
{
    // With both on, 60 from minor-hi is reported and 10 from minor-lo is not; the lo value appears
    // only when lo alone is on.
    EXPECT_EQ(run_alarms(sensor(levels({"minor-lo", "minor-hi"}))).threshold, Lines{"60"});
    EXPECT_EQ(run_alarms(sensor(levels({"minor-hi"}))).threshold, Lines{"60"});
    EXPECT_EQ(run_alarms(sensor(levels({"minor-lo"}))).threshold, Lines{"10"});
}

TEST(TemperatureAlarms, MissingThresholdValueLeavesTheSeverityAlone)
{
    for (const char *value : {"absent", "empty"}) {
        // Both major levels are on, so this also shows that a hi level without a value does not
        // fall back to the 5 of major-lo.
        std::vector<Level> ls = levels({"major-hi", "major-lo"});
        if (std::string(value) == "absent")
            level(ls, "major-hi").has_value = false;
        else
            level(ls, "major-hi").value = "";
        ocptest::Run run;
        ocptest::reply(run, kOper, sensor(ls), journaled());
        EXPECT_EQ(run.rc, 0u);
        Alarms a = alarms_of(run);
        EXPECT_EQ(a.severity, Lines{"MAJOR"}) << value;
        EXPECT_TRUE(a.threshold.empty()) << value;
        // An absent leaf makes the lookup itself fail, while an empty one is found but has no
        // value. Both are logged as errors, the second with a return code of 0.
        std::string rc = std::string(value) == "absent" ? std::to_string((int)TESK_RC_NOT_FOUND) : "0";
        EXPECT_EQ(run.count("ERR:tesk_map_get_node_info failed to get major_hi_thresh_val from "
                            "/inventory/entities/entity/attributes/threshold/major-hi/thresh-bag "
                            "Ignoring... rc - " + rc + " (null)"),
                  1u)
            << value;
    }
}

TEST(TemperatureAlarms, FailedFlagLookupsCountAsFalse)
{
    Alarms off = run_alarms(sensor(levels()));
    EXPECT_EQ(off.status, Lines{"false"});
    EXPECT_TRUE(off.severity.empty());

    // The levels in the next reply are on, so a status of "false" can only come from the failing
    // lookups.
    tesk_fault_add("tesk_map_get_node_info_inv_thresh_static", nullptr, 0, kFailure);
    ocptest::Run run;
    ocptest::reply(run, kOper, sensor(levels({"minor-lo", "critical-lo"})), journaled());
    EXPECT_EQ(run.rc, 0u);
    Alarms a = alarms_of(run);
    EXPECT_EQ(a.status, Lines{"false"});
    EXPECT_TRUE(a.severity.empty());
    // The first index is the place in the status mapper's own order, where critical-hi is the
    // sixth level, and the second picks the notification flag. Only the status mapper gets as far
    // as index 5, hence one line.
    EXPECT_EQ(run.count("ERR:tesk_map_get_node_info failed to get thresh_param[5][1] from "
                        "/inventory/entities/entity/attributes/threshold/critical-hi/thresh-bag "
                        "Ignoring... rc - 4660 (null)"),
              1u);
}

TEST(TemperatureAlarms, ReplyOrderDecidesWhenTheMappersRun)
{
    // Reversed, critical-lo comes first and minor-lo near the end, so the status runs before any
    // severity and CRITICAL is added before MINOR.
    std::vector<Level> ls = levels({"minor-lo", "critical-lo"});
    std::vector<Level> reversed(ls.rbegin(), ls.rend());
    ocptest::Run run;
    ocptest::reply(run, kOper, sensor(reversed), journaled());
    EXPECT_EQ(alarm_mappers_run(run),
              (Lines{"status", "severity_critical", "severity_major", "severity_minor"}));
    EXPECT_EQ(alarms_of(run).severity, (Lines{"CRITICAL", "MINOR"}));
}

TEST(TemperatureAlarms, OnlyTheLoNotificationLeafStartsItsSeverity)
{
    // The hi levels are on, yet without the lo notification leaves nothing starts severity_minor,
    // severity_critical or the status. The one left on major-lo still starts severity_major, which
    // finds both major levels off.
    std::vector<Level> ls = levels({"minor-hi", "critical-hi"});
    level(ls, "minor-lo").has_notification = false;
    level(ls, "critical-lo").has_notification = false;
    Alarms a = run_alarms(sensor(ls));
    EXPECT_TRUE(a.status.empty());
    EXPECT_TRUE(a.severity.empty());

    // A level that stands twice is walked twice.
    std::vector<Level> twice = levels({"minor-lo"});
    // Appending an element of the same vector is allowed: push_back must copy it correctly even
    // when the storage moves.
    twice.push_back(level(twice, "minor-lo"));
    EXPECT_EQ(run_alarms(sensor(twice)).severity, (Lines{"MINOR", "MINOR"}));
}

TEST(TemperatureAlarms, SeverityIsAnAlarmTypesIdentity)
{
    ocptest::Run run;
    ocptest::reply(run, kOper, sensor(levels({"critical-hi"})));
    tesk_node_t *root = tesk_tree_root(run.output);
    tesk_node_t *severity = ocptest::find(root, "components/component/state/temperature/alarm-severity");
    ASSERT_NE(severity, nullptr);
    EXPECT_STREQ(severity->value_ns, "http://openconfig.net/yang/alarms/types");
    EXPECT_TRUE(severity->mark_flags & MARK_VALUE_NS);
    // An owner is found only for a framework-made copy, so this also shows that the namespace was
    // copied rather than pointed at.
    EXPECT_STREQ(tesk_strdup_owner(severity->value_ns),
                 "TESK_NS_VARNOK_ZEM_ZQ_INVMGR_OPER_OC_ALARM_TYPES");
    for (const char *other : {"alarm-status", "alarm-threshold"}) {
        tesk_node_t *n = ocptest::find(root, std::string("components/component/state/temperature/") + other);
        ASSERT_NE(n, nullptr) << other;
        EXPECT_EQ(n->value_ns, nullptr) << other;
    }
    // In the written XML the value's namespace turns into a prefix on the identity.
    std::string xml = run.xml();
    EXPECT_NE(xml.find(">oc-alarm-types:CRITICAL</alarm-severity>"), std::string::npos) << xml;
}

TEST(TemperatureAlarms, XpathErrorLeafIsStillMapped)
{
    std::vector<Level> ls = levels({"minor-lo"});
    level(ls, "minor-lo").notification_attrs = " h:xpath-error=\"true\"";
    // The mark on the leaf sets the request flag and is traced once, but its text is still "true",
    // so the level counts as on.
    ocptest::Run run;
    ocptest::reply(run, kOper, sensor(ls), journaled());
    EXPECT_TRUE(run.req.request_flags & REQ_XPATH_ERROR);
    EXPECT_EQ(run.count("TRC:got xpath error node "), 1u);
    EXPECT_EQ(alarms_of(run).severity, Lines{"MINOR"});
}

TEST(TemperatureAlarms, FailedAdds)
{
    // A failed severity or threshold add ends the walk with its code. Severity fails at minor-lo
    // before anything is added; threshold fails right after MINOR went in, and critical-lo with
    // its status is not reached. A failed status add is tolerated: the reply returns 0 and
    // CRITICAL with 80 still follows.
    const struct {
        const char *leaf;
        uint32_t rc;
        Alarms made; // adds that went through
        const char *error;
    } cases[] = {
        {"alarm-severity", kFailure, {{}, {}, {}},
         "ERR:Error in tesk_map_datatree_add_path_flagged for alarm-severity - 4660"},
        {"alarm-threshold", kFailure, {{}, {"MINOR"}, {}},
         "ERR:Error in tesk_map_datatree_add_path_flagged for alarm-threshold - 4660"},
        {"alarm-status", 0, {{}, {"MINOR", "CRITICAL"}, {"10", "80"}}, nullptr},
    };
    for (const auto &c : cases) {
        // Faults stay set until cleared, so the one from the previous case would otherwise act in
        // this one as well.
        tesk_fault_clear();
        tesk_fault_add("tesk_map_datatree_add_path_flagged", c.leaf, 0, kFailure);
        ocptest::Run run;
        ocptest::reply(run, kOper, sensor(levels({"minor-lo", "critical-hi"})), journaled());
        EXPECT_EQ(run.rc, c.rc) << c.leaf;
        // A faulted add is journaled too; what went through is what follows it.
        Alarms a = alarms_of(run);
        std::string path = kTemp + c.leaf;
        // Refers to the list of the leaf whose add was made to fail. It must hold the attempt,
        // which proves the fault was reached, and is then emptied so that the three lists can be
        // compared with what went through.
        Lines &faulted = std::string(c.leaf) == "alarm-status"     ? a.status
                         : std::string(c.leaf) == "alarm-severity" ? a.severity
                                                                   : a.threshold;
        EXPECT_FALSE(faulted.empty()) << c.leaf;
        faulted.clear();
        EXPECT_EQ(a.status, c.made.status) << c.leaf;
        EXPECT_EQ(a.severity, c.made.severity) << c.leaf;
        EXPECT_EQ(a.threshold, c.made.threshold) << c.leaf;
        if (c.error) {
            EXPECT_EQ(run.count(c.error), 1u) << c.leaf;
        }
    }
    tesk_fault_clear();
}

// One entity with all eighteen leaves: four class lookups and twenty-four flag
// lookups, plus a threshold-value lookup for each severity that is on.
TEST(TemperatureAlarms, LookupsPerEntity)
{
    auto lookups = [](const std::string &xml, const char *func) {
        ocptest::Run run;
        ocptest::reply(run, kOper, xml, journaled());
        size_t n = 0;
        // The space after the name keeps out functions whose names merely begin with func. A
        // shorter line fails the comparison first, so the index stays within the string.
        for (const std::string &line : run.journal)
            n += line.compare(0, strlen(func), func) == 0 && line[strlen(func)] == ' ';
        return n;
    };
    const char *thresh = "tesk_map_get_node_info_inv_thresh_static";
    const char *cls = "tesk_map_get_node_info_mpls_static";
    std::string all_on = sensor(levels({"minor-lo", "minor-hi", "major-lo", "major-hi",
                                        "critical-lo", "critical-hi"}));
    // The three severity mappers read 2 levels with 2 flags each, 12 in all, and the status reads
    // 6 levels, another 12. Three threshold values bring 24 to 27.
    EXPECT_EQ(lookups(all_on, thresh), 27u);
    EXPECT_EQ(lookups(sensor(levels()), thresh), 24u);
    // Other mappers use this lookup too. A reply without levels starts no alarm mapper, so
    // subtracting its count leaves the four class lookups.
    EXPECT_EQ(lookups(all_on, cls) - lookups(sensor({}), cls), 4u);
}

// Each alarm mapper reads the class first, then its levels' flags in its own
// order (evaluation before notification), then the chosen threshold-value.
TEST(TemperatureAlarms, LookupOrder)
{
    ocptest::Run run;
    ocptest::reply(run, kOper,
                   sensor(levels({"minor-lo", "minor-hi", "major-lo", "major-hi", "critical-lo",
                                  "critical-hi"})),
                   journaled());
    Lines got;
    for (const std::string &line : run.journal) {
        if (line.rfind("tesk_map_get_node_info_mpls_static ", 0) == 0)
            got.push_back("class");
        else if (line.rfind("tesk_map_get_node_info_inv_thresh_static ", 0) == 0)
            got.push_back(ocptest::journal_field(line, "level") + "/" +
                          ocptest::journal_field(line, "leaf"));
    }
    Lines want;
    // Appends the lookups expected of one mapper: the class, two flags for each level in the given
    // order, then the value of the chosen level, or none when value_level is null, as for the
    // status.
    auto mapper = [&](std::initializer_list<const char *> flag_levels, const char *value_level) {
        want.push_back("class");
        for (const char *l : flag_levels)
            for (const char *leaf : {"threshold-evaluation", "threshold-notification-enabled"})
                want.push_back(std::string(l) + "/" + leaf);
        if (value_level)
            want.push_back(std::string(value_level) + "/threshold-value");
    };
    mapper({"minor-lo", "minor-hi"}, "minor-hi");
    mapper({"major-lo", "major-hi"}, "major-hi");
    mapper({"minor-lo", "minor-hi", "major-lo", "major-hi", "critical-lo", "critical-hi"}, nullptr);
    mapper({"critical-lo", "critical-hi"}, "critical-hi");
    ASSERT_GE(got.size(), want.size());
    // Only the tail is compared, because other mappers look up classes earlier in the reply. The
    // 31 expected entries are four class lookups and 27 threshold lookups; the size check above
    // keeps the iterator from going before the start.
    EXPECT_EQ(Lines(got.end() - want.size(), got.end()), want);
}

// ---- the threshold walkers ------------------------------------------------------

TEST(ThresholdWalk, EveryWalkerAndWrapperLogsUnderItsOwnName)
{
    ocptest::Run run;
    ocptest::reply(run, kOper, sensor(levels()));
    Lines s = starts(run);
    std::multiset<std::string> seen(s.begin(), s.end());
    // Paired by index with kLevels, so lvla belongs to minor-hi and lvlf to critical-lo.
    // Reordering either list breaks the names looked for below.
    const char *lvl[] = {"lvla", "lvlb", "lvlc", "lvld", "lvle", "lvlf"};
    EXPECT_EQ(seen.count(kPfx + "lvla_inventory_attributes_threshold"), 1u);
    for (size_t i = 0; i < kLevels.size(); i++) {
        std::string word = kLevels[i].first;
        // The function names carry the level without its hyphen: "minor-hi" becomes "minorhi".
        word.erase(word.find('-'), 1);
        EXPECT_EQ(seen.count(kPfx + "lvla_inventory_threshold_" + word), 1u) << word;
        EXPECT_EQ(seen.count(kPfx + "lvla_inventory_" + word + "_threshbag"), 1u) << word;
        for (const char *l : {"thresholdvalue", "thresholdevaluation", "thresholdnotificationenabled"})
            EXPECT_EQ(seen.count(kPfx + lvl[i] + "_inventory_threshbag_" + l), 1u) << lvl[i] << l;
    }
}

TEST(ThresholdWalk, UnknownChildrenAreSkippedAndForeignOnesHooked)
{
    std::vector<Level> ls = levels({"critical-lo"});
    std::string xml = sensor(ls, kSensor, "<seventh-level/><f:extra/>");
    // a fourth leaf in a bag and a stray child of a level, before the real ones
    size_t bag = xml.find("<critical-lo><thresh-bag>");
    // The insertion further along goes first, so that the offset used for <spare/> on the next
    // line is still right.
    xml.insert(bag + strlen("<critical-lo><thresh-bag>"), "<threshold-spare>1</threshold-spare>");
    xml.insert(bag + strlen("<critical-lo>"), "<spare/>");
    ocptest::Run run;
    ocptest::reply(run, kOper, xml, journaled());
    EXPECT_EQ(run.rc, 0u);
    // One each for seventh-level, spare and threshold-spare. The foreign element is not among
    // them: it goes to the augment hook, which is checked below.
    EXPECT_EQ(run.count("TRC:Unsupported tag. Ignoring."), 3u);
    EXPECT_EQ(alarms_of(run).severity, Lines{"CRITICAL"});
    Lines s = starts(run);
    EXPECT_EQ(std::count(s.begin(), s.end(),
                         "__" + kPfx + "lvla_inventory_attributes_threshold_parse_augments"),
              1);
}

TEST(ThresholdWalk, EmptyThresholdsAddNothing)
{
    // The second form does contain a level, but its children are marked as not valid and must not
    // be walked.
    for (const char *threshold : {"<threshold/>", "<threshold h:children-valid=\"false\"><minor-lo/></threshold>"}) {
        std::string xml = sensor({});
        xml.replace(xml.find("<threshold></threshold>"), strlen("<threshold></threshold>"), threshold);
        ocptest::Run run;
        ocptest::reply(run, kOper, xml, journaled());
        EXPECT_EQ(run.rc, 0u) << threshold;
        EXPECT_TRUE(alarms_of(run).status.empty()) << threshold;
        // The context's hierarchy has to be back at depth 0, with no faults, after a threshold
        // that has nothing to walk.
        EXPECT_EQ(tesk_ctx_hierarchy_depth(&run.ctx), 0u);
        EXPECT_EQ(tesk_ctx_hierarchy_faults(&run.ctx), 0u);
    }
}

// The leaf mappers that map nothing take any arguments; the three that start
// alarm mappers, and the alarm mappers, refuse missing ones.
TEST(ThresholdMappers, ArgumentChecks)
{
    using Fn = uint32_t (*)(tesk_map_ctx_t *, tesk_node_t *, tesk_node_t *);
    // Finds a mapper by name among the symbols loaded into the process. dlsym gives null for a
    // name that is not exported, so each result is checked before it is called.
    auto fn = [](const std::string &name) {
        return reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, name.c_str()));
    };
    // Run only to obtain a context and an output tree for the direct calls; without levels it
    // starts none of the mappers under test.
    ocptest::Run run;
    ocptest::reply(run, kOper, sensor({}));
    std::map<std::string, bool> calls_alarms = {{"lvlc", true}, {"lvld", true}, {"lvlf", true}};
    for (const char *lvl : {"lvla", "lvlb", "lvlc", "lvld", "lvle", "lvlf"})
        for (const char *l : {"thresholdvalue", "thresholdevaluation", "thresholdnotificationenabled"}) {
            std::string name = kPfx + "leaf_" + lvl + "_inventory_threshbag_" + l;
            Fn f = fn(name);
            ASSERT_NE(f, nullptr) << name;
            // Indexing the map with a level it lacks inserts false, so lvla, lvlb and lvle count
            // as starting no alarm mapper.
            bool checks = calls_alarms[lvl] && std::string(l) == "thresholdnotificationenabled";
            EXPECT_EQ(f(&run.ctx, nullptr, nullptr), checks ? RC_INVALID_ARGS : 0u) << name;
        }
    for (const char *a : {"status", "severity_minor", "severity_major", "severity_critical"}) {
        Fn f = fn(kPfx + "man_leaf_lvla_inventory_threshold_threshbag_alarm_" + a);
        ASSERT_NE(f, nullptr) << a;
        // The output node is given here, so it is the missing input node alone that is refused.
        EXPECT_EQ(f(&run.ctx, nullptr, tesk_tree_root(run.output)), RC_INVALID_ARGS) << a;
    }
    // One error path for each refused call: three notification leaves and four alarm mappers.
    EXPECT_EQ(tesk_ctx_error_path_count(&run.ctx), 7u);
}

} // namespace
