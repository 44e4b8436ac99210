// Node memory on a system without the database client library. Kept apart
// from the other node memory tests: once the library has been found, the
// plug-in does not look for it again in that process.
#include <gtest/gtest.h>

#include <string>

#include "support.h"
#include "support_entries.h"
#include "support_memdb.h"

namespace {

TEST(NodeMemoryWithoutLibrary, NothingIsBoundOrRead)
{
    ocptest::memdb_reset();
    ocpmap::set_mirox_library_present(false);
    const std::string reply =
        "<inventory xmlns=\"http://varnok.example/ns/yang/Varnok-ZEM-ZQ-invmgr-oper\">"
        "<entities><entity><name>N</name><attributes><vm-node-id><vm-node-id>256</vm-node-id>"
        "</vm-node-id></attributes></entity></entities></inventory>";
    for (int call = 1; call <= 2; call++) {
        unsigned probes = ocpmap::mirox_library_probes();
        ocptest::Run run;
        ocptest::reply(run, ymap_xo_oc_plat_varnokzemzqinvmgroper_lvla_inventory, reply);
        EXPECT_EQ(run.rc, 0u);
        EXPECT_EQ(run.count("ERR:Failed to bind to mirox path /oper/memstat/node/"), 1u);
        EXPECT_EQ(ocpmap::mirox_library_probes(), probes + 1) << "probed again on call " << call;
        EXPECT_EQ(run.xml().find("memory"), std::string::npos);
    }
    EXPECT_EQ(mirox_stub_journal_count(), 0u);
}

} // namespace
