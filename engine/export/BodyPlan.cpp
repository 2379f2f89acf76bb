#include "BodyPlan.h"

#include <algorithm>

#include "Constants.h"
#include "DocumentWriter.h"
#include "ExportPlan.h"
#include "RecordWriter.h"

CBodyPlan::CBodyPlan(const CExportPlan& plan) : m_plan(plan)
{
    // A fetch reads its own field, or, once a field number below 0 moved the view before
    // field 1, one of the first twelve fields.
    bool bNegative = false;
    for (int64_t n : m_plan.m_fetches) {
        if (n > 0)
            m_needed.push_back(n);
        bNegative = bNegative || n < 0;
    }
    for (int n = 1; bNegative && n <= PREVIEW_ROWS; ++n)
        m_needed.push_back(n);
    // Each group's head with what ends the part before it, written in one piece.
    for (std::size_t g = 0; g < m_plan.m_groups.size(); ++g)
        m_joints.push_back(std::string(g == 0 ? CDocumentWriter::BODY_START : CDocumentWriter::GROUP_END) +
                           m_plan.m_groups[g].strHead);
    std::sort(m_needed.begin(), m_needed.end());
    m_needed.erase(std::unique(m_needed.begin(), m_needed.end()), m_needed.end());
}

void CBodyPlan::BodySteps(FETCHES& entry) const
{
    entry.steps.clear();
    entry.joints.clear();
    entry.nFields = 0;
    // Joints with no field that can show text between them are copied as one.
    const auto addJoint = [&](std::string_view joint) {
        if (!entry.steps.empty() && entry.steps.back().source == SOURCE::EMPTY) {
            entry.steps.back().nLen += static_cast<uint32_t>(joint.size());
        } else {
            entry.steps.push_back({SOURCE::EMPTY, false, 0, static_cast<uint32_t>(entry.joints.size()),
                                   static_cast<uint32_t>(joint.size())});
        }
        entry.joints += joint;
    };
    std::size_t nFetch = 0;
    for (std::size_t g = 0; g < m_plan.m_groups.size(); ++g) {
        addJoint(m_joints[g]);
        for (std::size_t f = 0; f < m_plan.m_groups[g].fields.size(); ++f) {
            const FETCH& fetch = entry.fetches[nFetch++];
            if (fetch.source == SOURCE::UNENDED || (fetch.source == SOURCE::FIELD && fetch.nSlot != SIZE_MAX)) {
                entry.steps.push_back({fetch.source, f > 0, fetch.nSlot, 0, 0});
                ++entry.nFields;
            }
        }
    }
    addJoint(m_plan.m_groups.empty() ? CDocumentWriter::BODY_START : CDocumentWriter::GROUP_END);
    addJoint(CDocumentWriter::BODY_END);
    entry.joints.append(CRecordWriter::COPY_STEP, '\0');
}

const CBodyPlan::FETCHES& CBodyPlan::For(const CRunPort::SHAPE& shape)
{
    for (const FETCHES& cached : m_fetchCache)
        if (cached.bValid && cached.shape == shape)
            return cached;
    FETCHES& entry = m_fetchCache[m_nFetchNext];
    m_nFetchNext = (m_nFetchNext + 1) % m_fetchCache.size();
    // Every record's fetches start from its first field in view; one out of view moves the
    // view to it, clamped to the record's ended fields, and reads the row it then has.
    entry.fetches.clear();
    // a - b for a >= b, without overflow.
    const auto past = [](int64_t a, int64_t b) { return static_cast<uint64_t>(a) - static_cast<uint64_t>(b); };
    int64_t nFirst = 1;
    for (int64_t n : m_plan.m_fetches) {
        if (n < nFirst || past(n, nFirst) > PREVIEW_ROWS - 1) {
            nFirst = std::min(n, shape.nFields);
            if (nFirst == 0)
                nFirst = 1;
        }
        const int64_t r = n < nFirst || past(n, nFirst) > PREVIEW_ROWS ? -1 : n - nFirst;
        const int64_t nLow = std::max<int64_t>(nFirst, 1);
        const int64_t nHigh = std::min<int64_t>(nFirst + PREVIEW_ROWS - 1, shape.nFields);
        const int64_t nFilled = std::max<int64_t>(0, nHigh - nLow + 1);
        FETCH fetch;
        if (r >= 0 && r < nFilled)
            fetch = {SOURCE::FIELD, nLow + r, SlotOf(nLow + r)};
        else if (r >= 0 && r == nFilled && nFilled < PREVIEW_ROWS && shape.bLast)
            fetch = {SOURCE::UNENDED, 0};
        entry.fetches.push_back(fetch);
    }
    entry.shape = shape;
    entry.bValid = true;
    BodySteps(entry);
    return entry;
}

const CBodyPlan::FETCHES& CBodyPlan::ByNumber()
{
    if (!m_byNumber.bValid) {
        for (int64_t n : m_plan.m_fetches)
            m_byNumber.fetches.push_back(n > 0 ? FETCH{SOURCE::FIELD, n, SlotOf(n)} : FETCH{});
        m_byNumber.bValid = true;
        BodySteps(m_byNumber);
    }
    return m_byNumber;
}

std::size_t CBodyPlan::SlotOf(int64_t nField) const
{
    const auto it = std::lower_bound(m_needed.begin(), m_needed.end(), nField);
    return it != m_needed.end() && *it == nField ? static_cast<std::size_t>(it - m_needed.begin()) : SIZE_MAX;
}
