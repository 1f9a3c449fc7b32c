#pragma once

#include <QByteArray>
#include <QString>

// The private folder a conversion works in: made in the temporary folder (mode 0700), held
// locked while the conversion runs and removed with what it holds when it ends, or by the
// signal that ends the program in its middle (ConverterGuard). A folder whose conversion was
// killed outright stays unlocked; the next conversion of the same user removes it.
class ConverterWorkspace
{
public:
    // The folders' names in the temporary folder start with this.
    static constexpr char kNamePrefix[] = "quillon-convert-";

    ConverterWorkspace();
    ~ConverterWorkspace();
    ConverterWorkspace(const ConverterWorkspace&) = delete;
    ConverterWorkspace& operator=(const ConverterWorkspace&) = delete;

    bool IsValid() const { return m_fd >= 0; }
    QString Path() const;
    QString FilePath(const QString& name) const;

    // Removes the folders of this user's earlier conversions that no running conversion holds
    // (their program was killed); a link, another user's folder or a held one stays.
    static void SweepLeftovers();

private:
    bool Make();

    int m_fd = -1;
    QByteArray m_path;
};
