/*
 * Publishes records for the runs under test and reads back what happened. memdb_put encodes field
 * text into a record and stores it under a path, and added_values picks out of a journaled run the
 * values added to one path.
 */
#include "support_memdb.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support_journal.h"

namespace ocptest {

void memdb_put(const std::string &path, const bag_format_t *format, const std::string &fields)
{
    void *data = nullptr;
    uint32_t length = 0;
    char error[256] = "";
    uint32_t rc = bag_encode_text(format, fields.c_str(), &data, &length, error, sizeof error);
    // A failed encoding ends this function at once, so nothing is stored; the calling test goes
    // on, already marked as failed.
    ASSERT_EQ(rc, 0u) << error;
    EXPECT_EQ(mirox_stub_put(path.c_str(), data, length), 0u);
    free(data);
}

void memdb_reset()
{
    mirox_stub_reset();
    bag_stub_reset();
}

std::vector<std::string> memdb_journal()
{
    return lines(mirox_stub_journal_count, mirox_stub_journal_line);
}

std::vector<std::string> added_values(const Run &run, const std::string &path)
{
    static const std::string kAdd = "tesk_map_datatree_add_path_flagged ";
    std::vector<std::string> values;
    for (const std::string &line : run.journal)
        if (line.compare(0, kAdd.size(), kAdd) == 0 && journal_field(line, "path") == path)
            values.push_back(journal_field(line, "value"));
    return values;
}

} // namespace ocptest
