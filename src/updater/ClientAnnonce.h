#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// Fetches the text of the update notice: a GET of the endpoint with "t" (the time in seconds)
// as its only query, status 200 only, at most 1 MiB of strict UTF-8. No byte for
// `delaiTransfertMs` or no answer within `delaiMaxMs` is a failure, and a late answer changes
// nothing. Destroying the client aborts the request without calling back.
class ClientAnnonce : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClientAnnonce)

public:
    static constexpr qint64 kTailleMax = 1024 * 1024;

    explicit ClientAnnonce(QObject* parent = nullptr);
    ~ClientAnnonce() override;

    // `fin` is called exactly once on this thread: the body, or nothing on any failure (also
    // before this returns, for an unusable address).
    void telecharger(const QString& adresse, int delaiTransfertMs, int delaiMaxMs,
                     std::function<void(std::optional<QString>)> fin);

private:
    QNetworkAccessManager* m_reseau;
};
