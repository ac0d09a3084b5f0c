/*
 * Carries the program's clipboard calls over to QClipboard. Open and Close bracket an opening.
 * Empty, or the first SetData, starts a pending QMimeData that Close hands over in a single
 * setMimeData call. GetData reads the pending data when there is any, and the desktop's clipboard
 * otherwise. Registered names become numbers from 0xC000, and MimeTypesOf turns such a number into
 * MIME types. Blocks that GetData returns live in lent_, so each stays valid only until the next
 * GetData, SetData, Empty or Close.
 */
#include "qt/qt_clipboard.h"

#include <QGuiApplication>
#include <cstring>

namespace tav::qt {
namespace {

// Registered formats are numbered from here, clear of kCfUnicodeText.
constexpr uint32_t kFirstRegisteredFormat = 0xC000;
// 0xC000 + 0x4000 is 0x10000, so every registered number fits in 16 bits.
constexpr size_t kMostRegisteredFormats = 0x4000;

const char16_t kRtfName[] = u"Rich Text Format";

}  // namespace

QtClipboard::QtClipboard(QClipboard* clipboard)
    : clipboard_(clipboard != nullptr ? clipboard : QGuiApplication::clipboard()) {}

QtClipboard::~QtClipboard() = default;

bool QtClipboard::Open() {
    // A second Open before Close fails.
    if (open_ || clipboard_ == nullptr)
        return false;
    open_ = true;
    return true;
}

void QtClipboard::Close() {
    if (!open_)
        return;
    open_ = false;
    lent_.clear();
    // pending_ is set only after Empty or SetData, so an opening that only read leaves the
    // clipboard untouched.
    if (pending_ != nullptr)
        clipboard_->setMimeData(pending_.release());  // QClipboard owns it from here
}

bool QtClipboard::Empty() {
    if (!open_)
        return false;
    // Formats already set in this opening are dropped as well; the clipboard itself is emptied
    // only at Close.
    pending_ = std::make_unique<QMimeData>();
    lent_.clear();
    return true;
}

uint32_t QtClipboard::RegisterFormat(const char16_t* name) {
    const QString wanted = QString::fromUtf16(name);
    if (wanted.isEmpty())
        return 0;
    // Names compare without regard to case, as the handheld's did.
    for (size_t i = 0; i < names_.size(); ++i) {
        // A duplicate name gets the first one's number: "rich text format" after "Rich Text
        // Format" gives 0xC000.
        if (names_[i].compare(wanted, Qt::CaseInsensitive) == 0)
            return kFirstRegisteredFormat + static_cast<uint32_t>(i);
    }
    if (names_.size() >= kMostRegisteredFormats)
        return 0;
    names_.push_back(wanted);
    return kFirstRegisteredFormat + static_cast<uint32_t>(names_.size() - 1);
}

QStringList QtClipboard::MimeTypesOf(uint32_t format) const {
    if (format == kCfUnicodeText)
        return {QStringLiteral("text/plain")};
    // The subtraction is unsigned, which is why the lower bound is checked first.
    if (format < kFirstRegisteredFormat || format - kFirstRegisteredFormat >= names_.size())
        return {};
    const QString& name = names_[format - kFirstRegisteredFormat];
    if (name.compare(QString::fromUtf16(kRtfName), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("text/rtf"), QStringLiteral("application/rtf")};
    return {QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(name)};
}

const QMimeData* QtClipboard::Current() const {
    return pending_ != nullptr ? pending_.get() : clipboard_->mimeData();
}

const void* QtClipboard::GetData(uint32_t format, size_t* sizeBytes) {
    if (!open_)
        return nullptr;
    const QMimeData* data = Current();
    if (data == nullptr)
        return nullptr;
    if (format == kCfUnicodeText) {
        if (!data->hasText())
            return nullptr;
        const QString text = data->text();
        // The text goes out as UTF-16 bytes with a two-byte zero terminator that sizeBytes counts:
        // "ab" gives 4 + 2 = 6.
        lent_ = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        lent_.append(2, '\0');
        *sizeBytes = static_cast<size_t>(lent_.size());
        return lent_.constData();
    }
    // The block comes from the first MIME type the data holds, with one zero byte appended.
    for (const QString& type : MimeTypesOf(format)) {
        if (data->hasFormat(type)) {
            lent_ = data->data(type);
            lent_.append('\0');
            *sizeBytes = static_cast<size_t>(lent_.size());
            return lent_.constData();
        }
    }
    return nullptr;
}

bool QtClipboard::SetData(uint32_t format, const void* block, size_t sizeBytes) {
    const QStringList types = MimeTypesOf(format);
    if (!open_ || types.isEmpty())
        return false;
    if (pending_ == nullptr) {
        // Not emptied: the other formats stay as they are.
        pending_ = std::make_unique<QMimeData>();
        // Copies the formats already on the clipboard, so setting one format keeps the others.
        if (const QMimeData* now = clipboard_->mimeData()) {
            for (const QString& type : now->formats())
                pending_->setData(type, now->data(type));
        }
    }
    lent_.clear();
    const auto* bytes = static_cast<const char*>(block);
    if (format == kCfUnicodeText) {
        size_t units = 0;
        char16_t unit = 1;
        // Stops at the first zero unit or after sizeBytes / 2 units, so an odd last byte is
        // ignored; memcpy reads units that may be unaligned.
        while (units < sizeBytes / 2) {
            std::memcpy(&unit, bytes + units * 2, 2);
            if (unit == 0)
                break;
            ++units;
        }
        QString text(static_cast<qsizetype>(units), Qt::Uninitialized);
        std::memcpy(text.data(), bytes, units * 2);
        pending_->setText(text);
        return true;
    }
    // The content ends at the first zero byte, and the same bytes go under every type, both RTF
    // types included.
    const void* zero = std::memchr(bytes, 0, sizeBytes);
    const size_t size =
        zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : sizeBytes;
    const QByteArray content(bytes, static_cast<qsizetype>(size));
    for (const QString& type : types)
        pending_->setData(type, content);
    return true;
}

bool QtClipboard::SetSelectionText(const char16_t* text) {
    // Needs no opening; false where the platform has no selection clipboard.
    if (clipboard_ == nullptr || !clipboard_->supportsSelection())
        return false;
    clipboard_->setText(QString::fromUtf16(text), QClipboard::Selection);
    return true;
}

}  // namespace tav::qt
