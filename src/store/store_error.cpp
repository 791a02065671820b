/*
 * Builds the store's failure exception and the technical text its `what()` carries. `kNames` pairs
 * each kind of failure with a readable name, and `faultName` looks names up in it. `describe`
 * appends each non-empty detail of a `FaultInfo` as key=value and recurses into the failure behind
 * it. `fileFault` and `valueFault` fill a `FaultInfo` for the common cases, and `StoreError`'s
 * constructor turns it into text before keeping it.
 */
#include "store/store_error.h"

#include <utility>

namespace zelt::store {
namespace {

struct FaultName {
    Fault kind;
    const char* name;
};

// Lookup compares kinds, so the entries may stand in any order; a kind left out of this table is
// named "store error".
const FaultName kNames[] = {
    {Fault::FileMissing, "file missing"},
    {Fault::FileLocked, "file locked"},
    {Fault::FileReadOnly, "file read-only"},
    {Fault::FileNoAccess, "no access to file"},
    {Fault::DiskFull, "disk full"},
    {Fault::FileDamaged, "file damaged or foreign"},
    {Fault::KeyViolation, "key violation"},
    {Fault::NoMemory, "out of memory"},
    {Fault::CannotOpen, "cannot open file"},
    {Fault::InputOutput, "input/output error"},
    {Fault::FileOther, "table file error"},
    {Fault::WrongPassword, "wrong password"},
    {Fault::FileExists, "table file exists"},
    {Fault::TreeFileExists, "table tree file exists"},
    {Fault::CannotCreateFolder, "cannot create folder"},
    {Fault::StructureNoDataTable, "structure: no data table"},
    {Fault::StructureFieldOrder, "structure: field out of order"},
    {Fault::StructureFieldType, "structure: field of another type"},
    {Fault::StructureNotCounter, "structure: not a counter"},
    {Fault::StructureFieldConstrained, "structure: field constrained"},
    {Fault::StructureFieldMissing, "structure: field missing"},
    {Fault::IndexMissing, "index missing"},
    {Fault::NetworkDirMissing, "network control directory missing"},
    {Fault::UnknownLayout, "unknown layout"},
    {Fault::NoTableObject, "no table object"},
    {Fault::LayoutFieldMissing, "no such field in layout"},
    {Fault::TableClosed, "table closed"},
    {Fault::NotEditing, "table not in edit or insert mode"},
    {Fault::CounterField, "counter field is read-only"},
    {Fault::FieldMissing, "no such field"},
    {Fault::LinkFieldMissing, "no such link field"},
    {Fault::RecordNotFound, "record not found"},
    {Fault::NoRecordAt, "no record at row"},
    {Fault::NothingToDelete, "no record to delete"},
    {Fault::RecordDeletedElsewhere, "record deleted by another user"},
    {Fault::NoMasterRecord, "no master record to insert under"},
    {Fault::NotANumber, "not a number"},
    {Fault::NotADate, "not a date"},
    {Fault::ValueDoesNotFit, "value does not fit"},
    {Fault::JournalSystem, "journal: system error"},
    {Fault::JournalUnreadable, "journal unreadable"},
    {Fault::JournalUnknownFormat, "journal of unknown format"},
    {Fault::JournalUnknownStep, "journal: unknown step"},
    {Fault::JournalBadLine, "journal: bad line"},
    {Fault::JournalTruncated, "journal truncated"},
    {Fault::JournalStepShort, "journal: step lacks data"},
    {Fault::SafetyCopyNotWritten, "safety copy not written"},
    {Fault::SafetyCopyNoList, "safety copy: no list"},
    {Fault::SafetyCopyListUnreadable, "safety copy: list unreadable"},
    {Fault::SafetyCopyListCut, "safety copy: list cut short"},
    {Fault::SafetyCopyFileMissing, "safety copy: file missing"},
    {Fault::SafetyCopyFolderMissing, "safety copy: folder missing"},
    {Fault::CommandPending, "a command cut short is pending"},
    {Fault::NoteNotCreated, "note cannot be created"},
    {Fault::NoteUnreadable, "note cannot be read"},
    {Fault::NoteUnwritable, "note cannot be written"},
};

void append(std::string& out, const char* key, const std::string& v) {
    // An empty string counts as absent, so no field can show an empty value in the text.
    if (!v.empty()) out += std::string(" ") + key + "=" + v;
}

// For example, kind FileLocked with file "a.db" and nothing else set gives "file locked
// file=a.db". `layout` and `otherLayout` are never written here, and an inner failure is appended
// whole in parentheses, to any depth.
std::string describe(const FaultInfo& f) {
    std::string out = faultName(f.kind);
    append(out, "object", f.object);
    append(out, "file", f.file);
    append(out, "field", f.field);
    append(out, "value", f.value);
    append(out, "to-file", f.otherFile);
    append(out, "to-field", f.otherField);
    append(out, "detail", f.detail);
    // A code of 0 means no result code was recorded, so it is left out.
    if (f.code) out += " code=" + std::to_string(f.code);
    if (f.inner) out += " (" + describe(*f.inner) + ")";
    return out;
}

}  // namespace

// Linear scan of the table; every call walks it from the start.
const char* faultName(Fault kind) {
    for (const FaultName& n : kNames)
        if (n.kind == kind) return n.name;
    return "store error";
}

// Leaves `object`, the other-file fields, `detail`, `code` and `inner` at their defaults.
StoreError fileFault(Fault kind, const std::string& file, const std::string& layout, const std::string& field,
                     const std::string& value) {
    FaultInfo f;
    f.kind = kind;
    f.file = file;
    f.layout = layout;
    f.field = field;
    f.value = value;
    return StoreError(std::move(f));
}

StoreError valueFault(Fault kind, const std::string& value) {
    FaultInfo f;
    f.kind = kind;
    f.value = value;
    return StoreError(std::move(f));
}

// The base is built before `info_`, so `describe` reads `info` before it is moved from; the
// reverse order would describe an emptied record.
StoreError::StoreError(FaultInfo info) : EngineError(describe(info)), info_(std::move(info)) {}

}  // namespace zelt::store
