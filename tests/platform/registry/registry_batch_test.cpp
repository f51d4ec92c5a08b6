/*
 * Checks that registry writes made while a RegistryBatch is alive are kept or undone together. A
 * batch starts in its constructor, takes in the ordinary key calls that follow without being
 * passed to them, and drops its changes in its destructor unless Commit has succeeded. The tests
 * follow that rule through nested batches, through what other processes can see, and through a
 * registry file that cannot be read.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/base/winerror.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_session.h"
#include "tests/platform/registry/registry_test_helpers.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_directory.h"

namespace ombrix::test {
namespace {

using registry::RegistryBatch;

// The isolated registry is made anew for each test, so keys committed by one do not show up in
// another.
class RegistryBatches : public ::testing::Test {
 protected:
  IsolatedMachine machine;
};

// Writes a key, a subkey and a value, so undoing it has several levels to remove; returns the
// first error met.
LONG WriteScriptLike(const std::u16string& path) {
  ScopedKey key;
  if (const LONG created = CreateKey(HKEY_CLASSES_ROOT, path + u"\\InprocServer32", key); created != ERROR_SUCCESS)
    return created;
  return SetString(key.get(), u"ThreadingModel", u"Apartment");
}

TEST_F(RegistryBatches, ACommittedBatchKeepsEverything) {
  RegistryBatch batch;
  ASSERT_EQ(batch.status(), ERROR_SUCCESS);
  ASSERT_EQ(WriteScriptLike(u"CLSID\\{1}"), ERROR_SUCCESS);
  ASSERT_EQ(WriteScriptLike(u"CLSID\\{2}"), ERROR_SUCCESS);
  ASSERT_EQ(batch.Commit(), ERROR_SUCCESS);
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, u"CLSID\\{1}\\InprocServer32"));
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, u"CLSID\\{2}\\InprocServer32"));
  // A batch can be committed once; a second call is refused and does not count as success.
  EXPECT_EQ(batch.Commit(), ERROR_INVALID_FUNCTION);
}

TEST_F(RegistryBatches, ABatchLeftUncommittedLeavesNothing) {
  ScopedKey before;
  // Created before the batch begins, so it has to survive when the batch is undone.
  ASSERT_EQ(CreateKey(HKEY_CLASSES_ROOT, u"CLSID", before), ERROR_SUCCESS);
  {
    RegistryBatch batch;
    ASSERT_EQ(batch.status(), ERROR_SUCCESS);
    ASSERT_EQ(WriteScriptLike(u"CLSID\\{1}"), ERROR_SUCCESS);
    // A key that still has subkeys cannot be deleted, and this refusal must not end or damage the
    // batch.
    ASSERT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u"CLSID\\{1}"), ERROR_ACCESS_DENIED);
    // Writes not yet committed are already visible to the process that made them.
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, u"CLSID\\{1}\\InprocServer32"));
  }
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"CLSID\\{1}"));
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, u"CLSID"));
}

TEST_F(RegistryBatches, AnInnerBatchIsUndoneAloneOrKeptWithTheOuter) {
  RegistryBatch outer;
  ASSERT_EQ(WriteScriptLike(u"Outer"), ERROR_SUCCESS);
  {
    // Goes out of scope without Commit, which undoes its own key and leaves the outer batch's
    // earlier one.
    RegistryBatch dropped;
    ASSERT_EQ(dropped.status(), ERROR_SUCCESS);
    ASSERT_EQ(WriteScriptLike(u"Dropped"), ERROR_SUCCESS);
  }
  {
    RegistryBatch kept;
    ASSERT_EQ(WriteScriptLike(u"Kept"), ERROR_SUCCESS);
    // Committing an inner batch only hands its changes to the outer one, whose own Commit makes
    // them last.
    ASSERT_EQ(kept.Commit(), ERROR_SUCCESS);
  }
  ASSERT_EQ(outer.Commit(), ERROR_SUCCESS);
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, u"Outer"));
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, u"Kept"));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"Dropped"));
}

TEST_F(RegistryBatches, OtherProcessesSeeABatchOnlyOnceCommitted) {
  RegistryBatch batch;
  ASSERT_EQ(WriteScriptLike(u"CLSID\\{Pending}"), ERROR_SUCCESS);
  // A new program, not a fork: a forked child would inherit the session's lock held.
  const auto look = [] {
    return RunProgram(OMBRIX_BINARY_DIR "/bin/ombrix", {"reg", "export", "HKCR\\CLSID\\{Pending}"}).exitCode;
  };
  // The export fails with exit code 1 because the other program cannot find the key yet.
  EXPECT_EQ(look(), 1);
  ASSERT_EQ(batch.Commit(), ERROR_SUCCESS);
  EXPECT_EQ(look(), 0);
}

TEST_F(RegistryBatches, ABatchOnADamagedFileDoesNotBegin) {
  // Overwrites the registry file with bytes that are no registry; the temporary stream closes
  // here, before the batch opens the file.
  std::ofstream(machine.registry(), std::ios::binary) << std::string(5000, '?');
  RegistryBatch batch;
  EXPECT_EQ(batch.status(), ERROR_REGISTRY_CORRUPT);
  // Commit returns the error the batch began with, so a caller that checks only Commit still
  // learns of it.
  EXPECT_EQ(batch.Commit(), ERROR_REGISTRY_CORRUPT);
  EXPECT_EQ(WriteScriptLike(u"CLSID"), ERROR_REGISTRY_CORRUPT);
}

}  // namespace
}  // namespace ombrix::test
