// Pages read in place from the file's views while other clients commit and reuse them, and pages found damaged
// after they were first checked: reads hand back whole records of one commit, or status 2, never a fault or a loop.
#include "CoreTestSupport.h"
#include "PagedTestSupport.h"
#include "ProcessSupport.h"
#include "requester/core/ByteOrder.h"
#include "requester/core/FileIo.h"
#include "requester/core/KeyIndex.h"
#include "requester/core/Page.h"
#include "requester/core/Statuses.h"
#include "requester/core/TableState.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace reqtest;
using namespace reqcore;

namespace {

constexpr int32_t Records = 1500;
constexpr size_t RecordLength = 200;

// The id, then the rest of the record all one letter: the generation of the write that made it.
std::string Stamped(int32_t id, char generation) {
  std::string r(RecordLength, generation);
  std::memcpy(r.data(), &id, 4);
  return r;
}

std::string IdKey(int32_t id) { return std::string(reinterpret_cast<const char*>(&id), 4); }

int32_t IdOf(const std::string& record) {
  int32_t id = 0;
  if (record.size() >= 4) std::memcpy(&id, record.data(), 4);
  return id;
}

// What is wrong with a record read as the one of id; empty when it is whole and of one write.
std::string FaultOf(const std::string& record, int32_t id) {
  if (record.size() != RecordLength) return "a record of " + std::to_string(record.size()) + " bytes";
  if (IdOf(record) != id) return "record " + std::to_string(IdOf(record)) + " in the place of " + std::to_string(id);
  if (record.find_first_not_of(record[4], 4) != std::string::npos) return "record " + std::to_string(id) + " torn";
  return {};
}

class InPlaceReads : public ::testing::Test {
 protected:
  void SetUp() override {
    CoreStop();
    path = dir.File("inplace.dat");
    TestFile f;
    ASSERT_EQ(0, f.Create(path, CreateSpec(RecordLength, {{{1, 4, 0, KeyType::Integer}}})));
    ASSERT_EQ(0, f.Open(path));
    ASSERT_EQ(0, f.Call(Op::BeginTransaction));
    for (int32_t id = 1; id <= Records; ++id) ASSERT_EQ(0, f.Insert(Stamped(id, 'a')));
    ASSERT_EQ(0, f.Call(Op::EndTransaction));
    ASSERT_EQ(0, f.Close());
    CoreStop();  // a forked child must not inherit open files
  }
  void TearDown() override { CoreStop(); }

  // Rewrites records one commit each, each commit freeing the pages the one before it reached and taking back those
  // the commit before that freed.
  static void RewriteForever(const std::string& path) {
    TestFile f;
    if (f.Open(path) != 0) return;
    for (int32_t i = 0;; ++i) {
      int32_t id = (i * 7919) % Records + 1;
      if (f.GetEqual(IdKey(id)) == 0) f.Update(Stamped(id, static_cast<char>('a' + i % 26)));
    }
  }

  Meta MetaOfFile() {
    std::ifstream in(path, std::ios::binary);
    std::string head(2 * PageSize, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    return DecodeMetaPages(head).meta;
  }

  // Writes body over the page's body in the file, its header (checksum, commit, type) left as it was.
  void WriteBody(uint32_t page, const std::string& body) {
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(uint64_t{page} * PageSize + PageHeaderSize));
    out.write(body.data(), static_cast<std::streamsize>(std::min(body.size(), PageBodySize)));
  }

  std::string BodyOf(uint32_t page) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(uint64_t{page} * PageSize + PageHeaderSize));
    std::string body(PageBodySize, '\0');
    in.read(body.data(), static_cast<std::streamsize>(body.size()));
    return body;
  }

  TempDir dir;
  std::string path;
};

TEST_F(InPlaceReads, AReaderSteppingWhileAnotherProcessCommitsReadsEveryRecordWholeAndInOrder) {
  Child writer([&](Child&) { RewriteForever(path); });
  TestFile reader;
  ASSERT_EQ(0, reader.Open(path));
  std::mt19937 random(84);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  int passes = 0;
  for (; std::chrono::steady_clock::now() < until; ++passes) {
    // By key, the cursor kept in its leaf from call to call; in physical order; and gets of single records.
    int32_t id = 0;
    for (int16_t s = reader.Read(Op::GetFirst, 0); s == 0 || id < Records; s = reader.Read(Op::GetNext, 0)) {
      ASSERT_EQ(0, s) << "after record " << id;
      ++id;
      ASSERT_EQ("", FaultOf(reader.Record(), id)) << "by key, pass " << passes;
    }
    ASSERT_EQ(Status::EndOfFile, reader.Read(Op::GetNext, 0));
    id = 0;
    for (int16_t s = reader.Read(Op::StepFirst, 0); s == 0 || id < Records; s = reader.Read(Op::StepNext, 0)) {
      ASSERT_EQ(0, s) << "after record " << id;
      ++id;
      ASSERT_EQ("", FaultOf(reader.Record(), id)) << "in physical order, pass " << passes;
    }
    for (int i = 0; i < 500; ++i) {
      id = static_cast<int32_t>(random() % Records) + 1;
      ASSERT_EQ(0, reader.GetEqual(IdKey(id)));
      ASSERT_EQ("", FaultOf(reader.Record(), id)) << "get, pass " << passes;
    }
  }
  writer.Kill();
  EXPECT_GT(passes, 1);
}

// Stepping along a key other than the home key, each record read through its home entry, while another process's
// commits keep freeing and reusing the pages: every record comes whole, in the key's order.
TEST_F(InPlaceReads, AReaderSteppingAlongASecondKeyWhileAnotherProcessCommitsReadsWholeRecordsInKeyOrder) {
  {
    TestFile f;
    ASSERT_EQ(0, f.Open(path));
    f.data.assign(16, 0);
    f.data[0] = 5, f.data[2] = 4, f.data[4] = KeyFlag::Duplicates | KeyFlag::Modifiable;  // the generation's bytes
    ASSERT_EQ(0, f.Call(Op::CreateIndex, 0));
    ASSERT_EQ(0, f.Close());
    CoreStop();
  }
  Child writer([&](Child&) { RewriteForever(path); });
  TestFile reader;
  ASSERT_EQ(0, reader.Open(path));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int passes = 0;
  for (; std::chrono::steady_clock::now() < until; ++passes) {
    char generation = 0;
    int read = 0;
    for (int16_t s = reader.Read(Op::GetFirst, 1); s != Status::EndOfFile; s = reader.Read(Op::GetNext, 1), ++read) {
      ASSERT_EQ(0, s) << "after " << read << " records, pass " << passes;
      const std::string record = reader.Record();
      ASSERT_EQ("", FaultOf(record, IdOf(record))) << "pass " << passes;
      ASSERT_LE(generation, record[4]) << "out of the key's order, pass " << passes;
      generation = record[4];
    }
    EXPECT_GT(read, 0);
  }
  writer.Kill();
  EXPECT_GT(passes, 1);
}

// A read that follows a read of the same commit starts on it without reading the meta pages: each case has another
// process commit between two reads, and the second must answer from the new commit.
TEST_F(InPlaceReads, AReadAfterAnotherProcessCommittedAnswersFromThatCommit) {
  struct Case {
    const char* name;
    std::function<void(TestFile&)> commit;
    std::function<void(TestFile&)> expect;
  };
  const std::vector<Case> cases = {
      {"a record rewritten",
       [](TestFile& w) {
         ASSERT_EQ(0, w.GetEqual(IdKey(7)));
         ASSERT_EQ(0, w.Update(Stamped(7, 'q')));
       },
       [](TestFile& r) {
         ASSERT_EQ(0, r.GetEqual(IdKey(7)));
         EXPECT_EQ(Stamped(7, 'q'), r.Record());
       }},
      {"a record deleted",
       [](TestFile& w) {
         ASSERT_EQ(0, w.GetEqual(IdKey(7)));
         ASSERT_EQ(0, w.Call(Op::Delete));
       },
       [](TestFile& r) { EXPECT_EQ(Status::KeyNotFound, r.GetEqual(IdKey(7))); }},
      {"a key added",
       [](TestFile& w) {
         w.data.assign(16, 0);
         w.data[0] = 5, w.data[2] = 4, w.data[4] = KeyFlag::Duplicates;  // key 1 on the bytes after the id
         ASSERT_EQ(0, w.Call(Op::CreateIndex, 0));
       },
       [](TestFile& r) {
         ASSERT_EQ(0, r.Read(Op::GetFirst, 1));
         EXPECT_EQ(1, IdOf(r.Record()));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Child writer([&](Child& self) {
      int32_t go = 0;
      if (!self.Receive(go)) return;
      TestFile w;
      if (w.Open(path) == 0) c.commit(w);
      w.Close();
      self.Send(1);
    });
    TestFile reader;
    ASSERT_EQ(0, reader.Open(path));
    for (int32_t id : {7, 8}) {  // the second read finds the commit the first read's check confirmed
      ASSERT_EQ(0, reader.GetEqual(IdKey(id)));
      ASSERT_EQ("", FaultOf(reader.Record(), id));
    }
    writer.Send(0);
    int32_t done = 0;
    ASSERT_TRUE(writer.Receive(done));
    ASSERT_EQ(0, writer.Wait());
    c.expect(reader);
    ASSERT_EQ(0, reader.Close());
  }
}

TEST_F(InPlaceReads, ACursorWhoseLeafAnotherClientReusedStepsOnFromItsRecord) {
  TestFile reader, writer(Client(2));
  ASSERT_EQ(0, reader.Open(path));
  ASSERT_EQ(0, writer.Open(path));
  ASSERT_EQ(0, reader.Read(Op::GetFirst, 0));
  // Every record is rewritten, twice: the reader's leaf and the pages above it are freed and taken again for
  // other records' leaves.
  for (char generation : {'b', 'c'}) {
    ASSERT_EQ(0, writer.Call(Op::BeginTransaction));
    for (int32_t id = Records; id >= 1; --id) {
      ASSERT_EQ(0, writer.GetEqual(IdKey(id)));
      ASSERT_EQ(0, writer.Update(Stamped(id, generation)));
    }
    ASSERT_EQ(0, writer.Call(Op::EndTransaction));
  }
  for (int32_t id = 2; id <= Records; ++id) {
    ASSERT_EQ(0, reader.Read(Op::GetNext, 0)) << id;
    ASSERT_EQ("", FaultOf(reader.Record(), id));
    ASSERT_EQ('c', reader.Record()[4]) << id;
  }
  EXPECT_EQ(Status::EndOfFile, reader.Read(Op::GetNext, 0));
}

// A node page found sound once and then written over in the file under the open reader (the commit did not move, so
// the version is not checked again): each body gives status 2, or records of the file, and the reads end.
TEST_F(InPlaceReads, ANodeWrittenOverWithNonsenseUnderAnOpenReaderGivesStatusTwoNeverAFaultOrALoop) {
  const Meta meta = MetaOfFile();
  const uint32_t root = meta.keys.at(0).ref.page;
  const std::string rootBody = BodyOf(root);
  ASSERT_EQ(1, rootBody[0]) << "the key's root is a branch (branches keep the plain layout)";
  const auto* rootBytes = reinterpret_cast<const uint8_t*>(rootBody.data());
  const size_t firstEntry = GetLittle<uint16_t>(rootBytes + 5);
  const uint32_t leaf = GetLittle<uint32_t>(rootBytes + firstEntry + 4 + GetLittle<uint16_t>(rootBytes + firstEntry));
  ASSERT_EQ(2, BodyOf(leaf)[0]) << "its first leaf is packed";
  // A branch whose two children are the root itself, in each layout.
  auto selfLoop = [&](bool packed) {
    std::string body(PageBodySize, '\0');
    auto* b = reinterpret_cast<uint8_t*>(body.data());
    b[0] = packed ? 3 : 1;
    PutLittle<uint16_t>(b + 1, 2);
    const size_t header = packed ? 3 : 4, first = PageBodySize - header - 20, second = first - header - 21;
    PutLittle<uint16_t>(b + 3, static_cast<uint16_t>(second));
    PutLittle<uint16_t>(b + 5, static_cast<uint16_t>(first | (packed ? 0x8000 : 0)));
    PutLittle<uint16_t>(b + 7, static_cast<uint16_t>(second));
    for (size_t at : {first, second}) {
      const uint8_t keyLength = at == second ? 1 : 0;
      if (packed) {
        b[at] = 0, b[at + 1] = keyLength, b[at + 2] = 20;
      } else {
        PutLittle<uint16_t>(b + at, keyLength);
        PutLittle<uint16_t>(b + at + 2, 20);
      }
      b[at + header] = 0x7F;
      PutLittle<uint32_t>(b + at + header + keyLength, root);
      PutLittle<uint64_t>(b + at + header + keyLength + 4, meta.keys.at(0).ref.commit);
      PutLittle<uint64_t>(b + at + header + keyLength + 12, Records);
    }
    return body;
  };
  std::string random(PageBodySize, '\0');
  std::mt19937 bytes(7);
  for (char& c : random) c = static_cast<char>(bytes());
  // Of each kind (leaf, branch; plain, packed): counts, offsets and lengths all at their largest, and random bytes.
  auto ofKind = [](std::string body, char kind) {
    body[0] = kind;
    return body;
  };
  const std::string far(PageBodySize, '\xFF');
  // Packed entries where no entry but the first is a head, each sharing more than the one before holds.
  std::string longRuns = ofKind(std::string(PageBodySize, '\0'), 2);
  {
    auto* b = reinterpret_cast<uint8_t*>(longRuns.data());
    const size_t count = 600;
    PutLittle<uint16_t>(b + 1, count);
    PutLittle<uint16_t>(b + 3, PageBodySize - 8);
    for (size_t i = 0; i < count; ++i) PutLittle<uint16_t>(b + 5 + 2 * i, PageBodySize - 8 + (i == 0 ? 0x8000 : 0));
    b[PageBodySize - 8] = 0x7F, b[PageBodySize - 7] = 0x85, b[PageBodySize - 6] = 0x7F;
  }
  const struct {
    const char* name;
    uint32_t page;
    std::string body;
  } cases[] = {{"root a loop", root, selfLoop(false)},
               {"root a packed loop", root, selfLoop(true)},
               {"root random", root, random},
               {"root far offsets", root, ofKind(far, 1)},
               {"root packed far offsets", root, ofKind(far, 3)},
               {"root packed random", root, ofKind(random, 3)},
               {"leaf random", leaf, random},
               {"leaf far offsets", leaf, ofKind(far, 0)},
               {"leaf packed far offsets", leaf, ofKind(far, 2)},
               {"leaf packed random", leaf, ofKind(random, 2)},
               {"leaf packed long runs", leaf, longRuns},
               {"leaf zeroed", leaf, std::string(PageBodySize, '\0')}};
  const std::string rootWas = BodyOf(root), leafWas = BodyOf(leaf);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CoreStop();
    TestFile reader;
    ASSERT_EQ(0, reader.Open(path));
    for (int16_t s = reader.Read(Op::GetFirst, 0); s == 0; s = reader.Read(Op::GetNext, 0)) {
    }
    ASSERT_EQ(0, reader.GetEqual(IdKey(Records / 2)));
    WriteBody(c.page, c.body);
    int steps = 0;
    int16_t s = reader.Read(Op::GetFirst, 0);
    for (; s == 0 && steps <= Records; s = reader.Read(Op::GetNext, 0), ++steps)
      ASSERT_EQ(RecordLength, reader.Record().size());
    EXPECT_LE(steps, Records);
    EXPECT_TRUE(s == Status::IoError || s == Status::EndOfFile) << s;
    for (int32_t id : {1, Records / 2, Records}) {
      int16_t got = reader.GetEqual(IdKey(id));
      EXPECT_TRUE(got == Status::IoError || got == Status::KeyNotFound || (got == 0 && IdOf(reader.Record()) == id))
          << got;
    }
    WriteBody(root, rootWas);
    WriteBody(leaf, leafWas);
  }
}

// A record read in place shorter than the record length (rewritten beneath the reader by a later commit, or damaged)
// gives no index entry but a mismatch: the call runs again where the file moved on, else answers status 2.
TEST_F(InPlaceReads, ARecordShorterThanTheRecordLengthGivesAMismatchForItsKey) {
  FileIo::OpenResult result;
  std::unique_ptr<FileIo> io = FileIo::OpenExisting(path, result);
  ASSERT_TRUE(io);
  PageCache cache;
  PageFile file(*io, path, cache);
  const MetaState meta = file.ReadMeta();
  ASSERT_EQ(MetaState::Kind::Good, meta.kind);
  file.Use(meta.meta);
  TableState state(file);
  state.Load(meta.meta);
  const KeyDef& key = *state.schema.Key(0);
  const std::string record = Stamped(7, 'a');
  EXPECT_EQ(IdKey(7), RawKey(key, record));
  for (const size_t length : {size_t{0}, size_t{6}, RecordLength - 1})
    EXPECT_THROW(state.EntryOf(key, 1, std::string_view(record).substr(0, length), 0), PageMismatch)
        << length << " bytes";
}

// A key's entry names its record's home entry after the position. The entry's page, read in place, is written over
// by another thread (as a later commit reusing it would) between a value long enough and one too short for a
// position: each look at the home entry sees one of the two, so it is named or the page gives a mismatch (on which
// the call runs again on the newer commit), never another failure.
TEST(InPlaceEntryReads, TheHomeEntryOfAnEntryWhoseValueShrinksBeneathTheReaderIsNamedOrAMismatch) {
  TempDir dir;
  const std::string path = dir.File("entries.dat");
  PagedFixtureFile f(path);
  f.Commit([](PageFile& file, Meta& meta) {
    KeyIndex index(file, meta.records, 4, false);
    for (uint32_t id = 1; id <= 20; ++id) index.Insert(IdKey(static_cast<int32_t>(id)), id, "home");
  });
  auto reader = f.OpenReader();
  KeyIndex index(*reader->file, reader->meta.records, 4, false);
  const KeyIndex::Pos first = index.Begin();
  ASSERT_EQ("home", index.EntryAt(first).referent);
  // The value length of the leaf's first entry, a head: bytes shared, key bytes held, value bytes.
  const uint32_t leaf = reader->meta.records.ref.page;
  std::string page(PageSize, '\0');
  const int fd = ::open(path.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(static_cast<ssize_t>(PageSize), ::pread(fd, page.data(), PageSize, off_t{leaf} * PageSize));
  const auto* body = reinterpret_cast<const uint8_t*>(page.data()) + PageHeaderSize;
  ASSERT_EQ(2, body[0]) << "a packed leaf";
  const size_t entry = GetLittle<uint16_t>(body + 5) & 0x7FFF;
  ASSERT_EQ(0, body[entry]);
  ASSERT_EQ(4, body[entry + 1]);
  const off_t valueLength = off_t{leaf} * PageSize + static_cast<off_t>(PageHeaderSize + entry + 2);
  const uint8_t whole = body[entry + 2], tooShort = 0;
  ASSERT_EQ(8, whole);
  auto writeLength = [&](uint8_t length) { return ::pwrite(fd, &length, 1, valueLength) == 1; };
  // The reader sees the page as it is in the file.
  ASSERT_TRUE(writeLength(tooShort));
  EXPECT_THROW(index.EntryAt(first).referent, PageMismatch);
  ASSERT_TRUE(writeLength(whole));
  EXPECT_EQ("home", index.EntryAt(first).referent);

  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (uint8_t length = tooShort; !stop; length = length == whole ? tooShort : whole) writeLength(length);
  });
  int named = 0, mismatches = 0;
  std::string failure;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (failure.empty() && std::chrono::steady_clock::now() < until) {
    for (int i = 0; i < 1000 && failure.empty(); ++i) {
      try {
        const std::string_view referent = index.EntryAt(first).referent;
        if (referent == "home")
          ++named;
        else
          failure = "a home entry of " + std::to_string(referent.size()) + " bytes";
      } catch (const PageMismatch&) {
        ++mismatches;
      } catch (const std::exception& e) {
        failure = e.what();
      }
    }
  }
  stop = true;
  writer.join();
  ::close(fd);
  EXPECT_EQ("", failure);
  EXPECT_GT(named, 0);
  EXPECT_GT(mismatches, 0);
}

// Copies of several lengths out of a view, across the end of a file cut short beneath it: a copy that reaches past
// the end fails, one before it is whole.
TEST(InPlaceCopies, ACopyOutOfAViewOfAFileCutShortFailsPastTheEndAndIsWholeBeforeIt) {
  TempDir dir;
  const std::string path = dir.File("view.dat");
  std::string bytes(2 * PageSize, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 1);
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  FileIo::OpenResult result;
  std::unique_ptr<FileIo> io = FileIo::OpenExisting(path, result);
  ASSERT_TRUE(io);
  const std::shared_ptr<const char> held = io->HoldMapped(0, 2 * PageSize, nullptr, 0);
  ASSERT_TRUE(held);
  ASSERT_EQ(0, ::truncate(path.c_str(), PageSize));
  for (size_t count : {1, 5, 8, 9, 16, 17, 24, 63, 64, 100}) {
    for (size_t from : {PageSize - count - 3, PageSize - count, PageSize - count + 1, PageSize - 1}) {
      std::string copy(count, '\0');
      const bool whole = from + count <= PageSize;
      EXPECT_EQ(whole, io->CopyHeld(held.get() + from, copy.data(), count)) << count << " from " << from;
      if (whole) {
        EXPECT_EQ(bytes.substr(from, count), copy) << count << " from " << from;
      }
    }
  }
}

}  // namespace
