#pragma once

#include <QRect>
#include <array>
#include <string>
#include <vector>

#include "PreviewGrid.h"

class CDialog;
class QLabel;
class QLineEdit;

// Shows each preview row's heading beside its field text while the file has headings: the
// row's data box gives the left part of its place to a label with the heading, and its
// accessible name says the heading ("field 4, heading E-mail Address"). Without headings the
// boxes have their whole place again.
class CHeadingColumn {
public:
    // Finds the data boxes of a dialog that has its window and makes the labels beside them.
    void Attach(const CDialog& dlg);
    void Detach();
    // Shows the headings of the fields in the rows of grid (headings[0] is field 1's).
    void Show(const CPreviewGrid& grid, const std::vector<std::string>& headings);

    // A heading's bytes as text: UTF-8 when they are, else Windows-1252 (as Latin-1).
    static QString Text(const std::string& strBytes);

private:
    struct ROW {
        QLineEdit* pData = nullptr;
        QLabel* pHeading = nullptr;
        QRect place;  // the data box's place in the template
    };
    std::array<ROW, PREVIEW_ROWS> m_rows{};
};
