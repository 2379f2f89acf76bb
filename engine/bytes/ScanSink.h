#pragma once

#include <cstdint>
#include <string_view>

// Receives the fields that a record scan splits. Texts are valid only during the call.
class CScanSink {
public:
    virtual ~CScanSink() = default;

    // Field nField of record nRecord ended at a delimiter: the record delimiter when bRecordEnd,
    // else the field delimiter.
    virtual void OnFieldEnd(int64_t nRecord, int64_t nField, std::string_view text, bool bRecordEnd) = 0;

    // The file ended inside a record being split; nField is the number of its unended last
    // field and text what followed the record's last delimiter (empty when it ends the file).
    virtual void OnEndOfFile(int64_t nRecord, int64_t nField, std::string_view text) = 0;

    // The first field from nField on, of record nRecord, whose text the sink uses (INT64_MAX:
    // none). The fields before it may be counted without their texts: OnFieldEnd is then not
    // called for them, except for the one that the record delimiter ends.
    virtual int64_t NextTextWanted(int64_t nRecord, int64_t nField) const
    {
        (void)nRecord;
        return nField;
    }
};
