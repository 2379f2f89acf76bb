#pragma once

#include <functional>

#include "PlainWindow.h"

// A plain window whose refresh can be followed by a test's own step, such as handing the
// converter a stream that fails part-way.
class CHookedWindow : public CPlainWindow {
public:
    void Refresh() override
    {
        CPlainWindow::Refresh();
        if (m_afterRefresh)
            m_afterRefresh();
    }
    std::function<void()> m_afterRefresh;
};
