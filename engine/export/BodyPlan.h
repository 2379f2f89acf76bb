#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "RunPort.h"

class CExportPlan;

// What the general export reads and writes for a record's body: the field numbers its fetches may
// read, each group's joint, and for a record shape the source of every fetch and the body in
// order. Keeps the last two shapes' bodies, as records on one line often alternate between two.
class CBodyPlan {
public:
    enum class SOURCE { EMPTY, FIELD, UNENDED };
    struct FETCH {
        SOURCE source = SOURCE::EMPTY;
        int64_t nField = 0;
        std::size_t nSlot = SIZE_MAX;  // the field's place in Needed(), SIZE_MAX if not there
    };
    // A body in order for one shape: joints, with those that no text can come between run
    // together, and the fields between them.
    struct BODY_STEP {
        SOURCE source;       // EMPTY for a joint
        bool bBlank;         // the field's text follows a blank
        std::size_t nSlot;   // a FIELD's place in Needed()
        uint32_t nAt, nLen;  // a joint's bytes in FETCHES::joints
    };
    struct FETCHES {
        CRunPort::SHAPE shape;
        std::vector<FETCH> fetches;
        std::vector<BODY_STEP> steps;
        std::string joints;  // back to back, with room to copy each in pieces of COPY_STEP bytes
        std::size_t nFields = 0;  // the steps that are fields
        bool bValid = false;
    };

    // plan (not owned) must outlive this.
    explicit CBodyPlan(const CExportPlan& plan);

    // Field numbers a fetch may read, ascending, once each.
    const std::vector<int64_t>& Needed() const { return m_needed; }
    // Group g's head with the body start or group end before it.
    const std::string& Joint(std::size_t g) const { return m_joints[g]; }
    // The fetches and body of a record of this shape; valid until the next call.
    const FETCHES& For(const CRunPort::SHAPE& shape);
    // The fetches and body that read every mapped field by its own number, whatever the record's
    // shape, for a plan with no field number below 0; valid as long as this (its shape empty).
    const FETCHES& ByNumber();

private:
    void BodySteps(FETCHES& entry) const;
    std::size_t SlotOf(int64_t nField) const;  // nField's place in m_needed, SIZE_MAX if none

    const CExportPlan& m_plan;
    std::vector<int64_t> m_needed;
    std::vector<std::string> m_joints;
    std::array<FETCHES, 2> m_fetchCache;
    FETCHES m_byNumber;
    std::size_t m_nFetchNext = 0;  // the entry the next new shape replaces
};
