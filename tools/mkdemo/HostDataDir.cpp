/*
 * Keeps a directory of record files that are created and filled through the record manager. The
 * constructor makes the directory and starts the requester, and the destructor closes the open
 * files before stopping it. MakeFile builds a creation specification from the file's definition
 * and issues the create call with the path in the key buffer. Insert reuses one open handle per
 * file, cached under the lower-cased name, so repeated inserts do not reopen the file. MakeFile
 * drops any cached handle for that name, so a remade file is opened afresh on its next insert.
 */
#include "tools/mkdemo/HostDataDir.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "engine/btrieve/BtrError.h"
#include "engine/btrieve/BtrLoad.h"
#include "engine/btrieve/BtrWObj.h"

namespace {

constexpr Word CreateOperation = 14;
constexpr Word InsertOperation = 2;

// Lower-cases byte by byte; the cast to unsigned char keeps bytes above 127 from reaching tolower
// as negative values.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

}  // namespace

THostDataDir::THostDataDir(const std::string& directory, const THostFileDefs& defs) : directory_(directory), defs_(defs)
{
    std::filesystem::create_directories(directory_);
    const SmallInt status = StartBtrieveRequester(nullptr, nullptr);
    // A requester that is already running counts as success; any other status throws before the
    // object exists, so the destructor's stop never runs for it.
    if (status != BtrStatus::Ok && status != BtrStatus::AlreadyInitialized) throw EBtrieveEngineError(status);
}

THostDataDir::~THostDataDir()
{
    // Handles are released while the requester is still running.
    CloseFiles();
    StopBtrieveRequester();
}

std::string THostDataDir::PathOf(const std::string& fileName) const
{
    return (std::filesystem::path(directory_) / fileName).string();
}

void THostDataDir::MakeFile(const std::string& fileName)
{
    open_.erase(Lower(fileName));
    MakeFileAt(fileName, PathOf(fileName));
}

void THostDataDir::MakeFileAt(const std::string& fileName, const std::string& path)
{
    // The create starts from no file; remove does nothing when the path is absent.
    std::filesystem::remove(path);
    std::vector<uint8_t> spec = CreateSpecification(defs_.ForFile(fileName));
    TWinBtr creator(nullptr);
    // The path and its terminating zero must fit the key buffer, so a path of KeyBufferSize
    // characters or more is refused with InvalidFileName.
    if (path.size() >= size_t(TWinBtr::KeyBufferSize)) throw EBtrieveEngineError(BtrStatus::InvalidFileName, path);
    std::memcpy(creator.KeyBuffer(), path.c_str(), path.size() + 1);
    creator.ExecuteOnBuffer(CreateOperation, spec.data(), Word(spec.size()));
}

THostRecord THostDataDir::NewRecord(const std::string& fileName) const
{
    return THostRecord(defs_.ForFile(fileName).Layout);
}

TWinBtr& THostDataDir::OpenFile(const std::string& fileName)
{
    // operator[] inserts an empty pointer for a new name, and the handle is stored only after Open
    // returns, so a throwing Open leaves a null entry that the next call retries.
    std::unique_ptr<TWinBtr>& file = open_[Lower(fileName)];
    if (!file) {
        auto opened = std::make_unique<TWinBtr>(nullptr);
        opened->Open(PathOf(fileName), nullptr, 0);
        file = std::move(opened);
    }
    return *file;
}

void THostDataDir::Insert(const std::string& fileName, const THostRecord& record)
{
    // The record's byte image is the data buffer, with its length passed as a Word.
    std::string bytes = record.Bytes();
    OpenFile(fileName).ExecuteOnBuffer(InsertOperation, bytes.data(), Word(bytes.size()));
}

void THostDataDir::CloseFiles()
{
    open_.clear();
}
