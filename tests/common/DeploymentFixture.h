#pragma once

#include "service/Deployment.h"

#include <QFile>
#include <QTemporaryDir>

// Points the program at a deployment file written for one test and restores the previous
// deployment afterwards.
class DeploymentFixture
{
public:
    explicit DeploymentFixture(const QByteArray& ini)
    {
        m_previous = qgetenv("QUILLON_CONFIG");
        const QString path = m_dir.filePath(QStringLiteral("quillon.conf"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(ini);
        file.close();
        qputenv("QUILLON_CONFIG", path.toLocal8Bit());
        Deployment::Reload();
    }
    ~DeploymentFixture()
    {
        if (m_previous.isEmpty())
            qunsetenv("QUILLON_CONFIG");
        else
            qputenv("QUILLON_CONFIG", m_previous);
        Deployment::Reload();
    }
    QString Folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};
