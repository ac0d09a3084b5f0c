// The Clipboard of the reader: the desktop's clipboard through QClipboard.
//
// Unicode text is `text/plain` (UTF-16 as a QString). A format registered
// as "Rich Text Format" is `text/rtf`, offered also as `application/rtf` so
// that word processors that look for either take it; reading takes
// whichever of the two the clipboard holds. Any other registered name is
// `application/x-qt-windows-mime;value="NAME"`, as Qt names such formats.
//
// What an opening empties and sets is gathered in a QMimeData and handed to
// QClipboard when the opening ends: other programs see one change.
#pragma once

#include <QByteArray>
#include <QClipboard>
#include <QMimeData>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/clipboard.h"

namespace tav::qt {

class QtClipboard final : public Clipboard {
  public:
    // The application's clipboard unless another is given; needs a
    // QGuiApplication.
    explicit QtClipboard(QClipboard* clipboard = nullptr);
    ~QtClipboard() override;

    bool Open() override;
    void Close() override;
    bool Empty() override;
    uint32_t RegisterFormat(const char16_t* name) override;
    const void* GetData(uint32_t format, size_t* sizeBytes) override;
    bool SetData(uint32_t format, const void* block, size_t sizeBytes) override;
    // The X11 primary selection, where the desktop has one.
    bool SetSelectionText(const char16_t* text) override;

    // The MIME types of `format`, the first the one it is read as first;
    // empty for a number nobody registered.
    QStringList MimeTypesOf(uint32_t format) const;

  private:
    // What the clipboard holds as this opening sees it.
    const QMimeData* Current() const;

    QClipboard* clipboard_;
    bool open_ = false;
    std::unique_ptr<QMimeData> pending_;  // the new content; nullptr: unchanged so far
    QByteArray lent_;                     // the block GetData lent, with a terminator
    std::vector<QString> names_;          // registered names; format 0xC000 + index
};

}  // namespace tav::qt
