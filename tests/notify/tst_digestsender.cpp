#include "notify/digestsender.h"
#include "tests/notify/plantedruns.h"
#include "tests/support/loopbackbaidu.h"
#include "tests/support/loopbacksmtp.h"
#include "tests/support/rawcaptureserver.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace testsupport;

namespace {

// HMAC-SHA256 as RFC 2104 builds it, apart from the code under test.
QByteArray hmacSha256(QByteArray key, const QByteArray &message)
{
    const int block = 64;
    if (key.size() > block)
        key = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    key = key.leftJustified(block, '\0');
    QByteArray inner(block, '\0');
    QByteArray outer(block, '\0');
    for (int i = 0; i < block; ++i) {
        inner[i] = char(key.at(i) ^ 0x36);
        outer[i] = char(key.at(i) ^ 0x5c);
    }
    return QCryptographicHash::hash(outer +
                                        QCryptographicHash::hash(inner + message, QCryptographicHash::Sha256),
                                    QCryptographicHash::Sha256);
}

QStringList keysOf(const QJsonObject &object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

// The title and text of a robot's message when it has exactly the documented
// shape (and only its keys); an empty text otherwise.
QPair<QString, QString> robotMessage(const QString &kind, const QByteArray &body)
{
    const QJsonObject json = QJsonDocument::fromJson(body).object();
    const auto key = [](const char *name) { return QLatin1String(name); };
    if (kind == key("wecom")) {
        const QJsonObject markdown = json.value(key("markdown")).toObject();
        if (keysOf(json) != QStringList{key("markdown"), key("msgtype")} ||
            json.value(key("msgtype")) != key("markdown") || keysOf(markdown) != QStringList{key("content")})
            return {};
        return {QString(), markdown.value(key("content")).toString()};
    }
    if (kind == key("dingtalk")) {
        const QJsonObject markdown = json.value(key("markdown")).toObject();
        if (keysOf(json) != QStringList{key("markdown"), key("msgtype")} ||
            json.value(key("msgtype")) != key("markdown") ||
            keysOf(markdown) != QStringList{key("text"), key("title")})
            return {};
        return {markdown.value(key("title")).toString(), markdown.value(key("text")).toString()};
    }
    const QJsonObject content = json.value(key("content")).toObject();
    const QJsonObject post = content.value(key("post")).toObject();
    const QJsonObject zh = post.value(key("zh_cn")).toObject();
    if (keysOf(json) != QStringList{key("content"), key("msg_type")} ||
        json.value(key("msg_type")) != key("post") || keysOf(content) != QStringList{key("post")} ||
        keysOf(post) != QStringList{key("zh_cn")} || keysOf(zh) != QStringList{key("content"), key("title")})
        return {};
    QStringList paragraphs;
    for (const QJsonValue &paragraph : zh.value(key("content")).toArray()) {
        for (const QJsonValue &element : paragraph.toArray()) {
            if (keysOf(element.toObject()) != QStringList{key("tag"), key("text")} ||
                element.toObject().value(key("tag")) != key("text"))
                return {};
            paragraphs.append(element.toObject().value(key("text")).toString());
        }
    }
    return {zh.value(key("title")).toString(), paragraphs.join(QLatin1Char('\n'))};
}

QStringList changeLines(const RunDigest &digest)
{
    QStringList lines;
    for (const DigestChange &change : digest.changes)
        lines.append(RunDigest::changeLine(change));
    return lines;
}

NotifyOptions loopbackOptions()
{
    NotifyOptions options;
    options.caFile = testCaFile();
    return options;
}

Reply json(const QByteArray &body, int status = 200)
{
    Reply reply = Reply::withStatus(status, body);
    reply.contentType = "application/json";
    return reply;
}

const QByteArray kWeComOk = R"({"errcode":0,"errmsg":"ok"})";
const QByteArray kFeishuOk = R"({"code":0,"msg":"success","data":{}})";

} // namespace

// Digests as the group robots and a mail server receive them: each service's
// documented form, one request per channel, its answer read, failures named.
class TestDigestSender : public QObject
{
    Q_OBJECT

private slots:
    void robotsGetTheirDocumentedForm_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("企业微信") << QStringLiteral("wecom")
                                  << QByteArray("/cgi-bin/webhook/send?key=693a91f6-7a") << QString()
                                  << kWeComOk;
        QTest::newRow("钉钉") << QStringLiteral("dingtalk") << QByteArray("/robot/send?access_token=0f3e9a")
                              << QString() << kWeComOk;
        QTest::newRow("钉钉, signed")
            << QStringLiteral("dingtalk") << QByteArray("/robot/send?access_token=0f3e9a")
            << QStringLiteral("SECb1a2c3+/=") << kWeComOk;
        QTest::newRow("飞书") << QStringLiteral("feishu") << QByteArray("/open-apis/bot/v2/hook/0c2f1e2d")
                              << QString() << kFeishuOk;
        QTest::newRow("飞书, older answer")
            << QStringLiteral("feishu") << QByteArray("/open-apis/bot/v2/hook/0c2f1e2d") << QString()
            << QByteArray(R"({"StatusCode":0,"StatusMessage":"success"})");
    }

    void robotsGetTheirDocumentedForm()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, path);
        QFETCH(QString, secret);
        QFETCH(QByteArray, answer);
        LoopbackBaidu robot;
        robot.setHandler([answer](const Request &) { return json(answer); });
        QString text = kind + QLatin1Char(':') + QString::fromUtf8(robot.httpsUrl(path));
        if (!secret.isEmpty())
            text += QLatin1Char('#') + secret;
        const RunDigest digest = sampleDigest();

        const qint64 sentAt = QDateTime::currentMSecsSinceEpoch();
        const NotifyOutcome outcome = sendDigest(digest, *NotifyChannel::parse(text), loopbackOptions());
        QVERIFY2(outcome.ok, qPrintable(outcome.summary()));
        QCOMPARE(robot.requestCount(), 1);
        const Request request = robot.requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path,
                 QByteArray(path).left(path.indexOf('?') < 0 ? path.size() : path.indexOf('?')));
        QVERIFY(request.header("Content-Type").startsWith("application/json"));

        const QPair<QString, QString> message = robotMessage(kind, request.body);
        QVERIFY2(!message.second.isEmpty(), request.body.constData());
        if (kind != QLatin1String("wecom"))
            QCOMPARE(message.first, digest.title());
        const QStringList lines = changeLines(digest) + digest.headLines() + digest.totalLines();
        for (const QString &line : lines)
            QVERIFY2(message.second.count(line) == 1, qPrintable(line));
        QVERIFY(message.second.contains(QStringLiteral("1 行异常")));

        if (secret.isEmpty()) {
            QVERIFY(!request.param("sign").size());
            return;
        }
        const QByteArray timestamp = request.param("timestamp");
        QVERIFY(qAbs(timestamp.toLongLong() - sentAt) < 60000);
        const QByteArray expected =
            hmacSha256(secret.toUtf8(), timestamp + '\n' + secret.toUtf8()).toBase64();
        // The sign travels URL-encoded: "+", "/" and "=" of base64 arrive intact.
        QCOMPARE(request.param("sign"), expected);
        QVERIFY(request.target.contains("&sign=" + QUrl::toPercentEncoding(QString::fromLatin1(expected))));
    }

    void failuresAreNamed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("detail");
        QTest::newRow("企业微信 error code")
            << QStringLiteral("wecom") << 200
            << QByteArray(R"({"errcode":93000,"errmsg":"invalid webhook url, hint: [x]"})")
            << QStringLiteral("服务答复错误 93000：invalid webhook url");
        QTest::newRow("钉钉 keyword missing")
            << QStringLiteral("dingtalk") << 200
            << QByteArray(R"({"errcode":310000,"errmsg":"keywords not in content"})")
            << QStringLiteral("310000：keywords not in content");
        QTest::newRow("飞书 code") << QStringLiteral("feishu") << 200
                                   << QByteArray(R"({"code":19021,"msg":"sign match fail","data":{}})")
                                   << QStringLiteral("19021：sign match fail");
        QTest::newRow("飞书 older StatusCode")
            << QStringLiteral("feishu") << 200
            << QByteArray(R"({"StatusCode":9499,"StatusMessage":"Bad Request"})")
            << QStringLiteral("9499：Bad Request");
        QTest::newRow("HTTP error with a page")
            << QStringLiteral("wecom") << 502 << QByteArray("<html>Bad Gateway</html>")
            << QStringLiteral("HTTP 502：<html>Bad Gateway</html>");
        QTest::newRow("HTTP error with the robot's answer")
            << QStringLiteral("feishu") << 400 << QByteArray(R"({"code":9499,"msg":"Bad Request"})")
            << QStringLiteral("9499：Bad Request，HTTP 400");
        QTest::newRow("an answer that is no JSON")
            << QStringLiteral("wecom") << 200 << QByteArray("ok") << QStringLiteral("答复无法解读：ok");
        QTest::newRow("no answer in time")
            << QStringLiteral("dingtalk") << 0 << QByteArray() << QStringLiteral("1 秒内没有答复");
    }

    void failuresAreNamed()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, detail);
        LoopbackBaidu robot;
        robot.setHandler([=](const Request &) {
            Reply reply = json(answer, status);
            reply.neverAnswer = status == 0;
            return reply;
        });
        const QString text =
            kind + QLatin1Char(':') + QString::fromUtf8(robot.httpUrl("/hook/send?key=9f8e7d6c5b"));
        NotifyOptions options;
        options.timeoutSeconds = 1;

        const NotifyOutcome outcome = sendDigest(sampleDigest(), *NotifyChannel::parse(text), options);
        robot.stop();
        QVERIFY(!outcome.ok);
        QVERIFY2(outcome.detail.contains(detail), qPrintable(outcome.detail));
        // Named, masked, and asked once: a digest is never sent twice.
        QVERIFY(outcome.summary().startsWith(maskChannelText(text)));
        QVERIFY(!outcome.summary().contains(QLatin1String("9f8e7d6c5b")));
        QCOMPARE(robot.requestCount(), 1);
    }

    void deadEndpointIsNamedAndOthersStillGetTheirs()
    {
        LoopbackBaidu robot;
        robot.setHandler([](const Request &request) {
            return json(request.path.contains("hook") ? kFeishuOk : kWeComOk);
        });
        const int port = closedLoopbackPort();
        const QString dead =
            QStringLiteral("dingtalk:http://127.0.0.1:%1/robot/send?access_token=abcdef123456#SECdead")
                .arg(port);
        const QList<NotifyChannel> channels = {
            *NotifyChannel::parse(QStringLiteral("wecom:") + QString::fromUtf8(robot.httpUrl("/send?key=1"))),
            *NotifyChannel::parse(dead),
            *NotifyChannel::parse(QStringLiteral("feishu:") + QString::fromUtf8(robot.httpUrl("/hook/2")))};

        const QList<NotifyOutcome> outcomes = sendDigest(sampleDigest(), channels);
        QCOMPARE(outcomes.size(), 3);
        QVERIFY(outcomes.at(0).ok);
        QVERIFY(outcomes.at(2).ok);
        QVERIFY(!outcomes.at(1).ok);
        const QString summary = outcomes.at(1).summary();
        QVERIFY2(summary.startsWith(
                     QStringLiteral("dingtalk:http://127.0.0.1:%1/robot/send?access_token=abcd****#****：")
                         .arg(port)),
                 qPrintable(summary));
        QVERIFY2(summary.contains(QStringLiteral("无法连接")), qPrintable(summary));
        QVERIFY(!summary.contains(QLatin1String("SECdead")));
        QCOMPARE(robot.requestCount(), 2);
    }

    void longDigestsAreCutToTheRobotsLimits_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("wholeBody"); // the limit holds for the body, not only the text
        QTest::newRow("企业微信: 4096 bytes of markdown") << QStringLiteral("wecom") << 4096 << false;
        QTest::newRow("钉钉") << QStringLiteral("dingtalk") << 20000 << true;
        QTest::newRow("飞书: 20 KB a request") << QStringLiteral("feishu") << 20000 << true;
    }

    void longDigestsAreCutToTheRobotsLimits()
    {
        QFETCH(QString, kind);
        QFETCH(int, limit);
        QFETCH(bool, wholeBody);
        RunDigest digest = sampleDigest();
        const DigestChange model = digest.changes.first();
        digest.changes.clear();
        for (int i = 0; i < 600; ++i) {
            DigestChange change = model;
            change.line = QStringLiteral("第%1个关键词 https://qa-site.cn/page/%1").arg(i);
            digest.changes.append(change);
        }
        LoopbackBaidu robot;
        robot.setHandler(
            [&](const Request &) { return json(kind == QLatin1String("feishu") ? kFeishuOk : kWeComOk); });

        const NotifyOutcome outcome =
            sendDigest(digest, *NotifyChannel::parse(kind + QLatin1Char(':') +
                                                     QString::fromUtf8(robot.httpUrl("/hook/1"))));
        QVERIFY2(outcome.ok, qPrintable(outcome.summary()));
        const QByteArray body = robot.requests().first().body;
        const QString text = robotMessage(kind, body).second;
        QVERIFY((wholeBody ? body.size() : text.toUtf8().size()) <= limit);

        int listed = 0;
        for (const QString &line : changeLines(digest))
            listed += text.contains(line + QLatin1Char('\n')) ? 1 : 0;
        QVERIFY(listed > 10);
        QVERIFY2(text.contains(QStringLiteral("… 另有 %1 项变化未列出").arg(600 - listed)),
                 qPrintable(text.right(300)));
        QVERIFY(text.contains(QStringLiteral("1 行异常")));
    }

    void mailArrives_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("login");   // what the server demands
        QTest::addColumn<QString>("channel"); // %1: the port
        QTest::addColumn<QString>("failure"); // empty: delivered
        QTest::addColumn<bool>("tls");
        const int plain = int(LoopbackSmtp::Mode::Plain);
        const int startTls = int(LoopbackSmtp::Mode::StartTls);
        const int smtps = int(LoopbackSmtp::Mode::Smtps);
        QTest::newRow("plain relay") << plain << QString()
                                     << QStringLiteral("smtp://127.0.0.1:%1/ops@example.cn") << QString()
                                     << false;
        QTest::newRow("STARTTLS taken when offered")
            << startTls << QString() << QStringLiteral("smtp://127.0.0.1:%1/ops@example.cn") << QString()
            << true;
        QTest::newRow("STARTTLS, then the login")
            << startTls << QStringLiteral("seo@example.cn:pa@ss")
            << QStringLiteral("smtp://seo@example.cn:pa%40ss@127.0.0.1:%1/ops@example.cn,boss@example.cn")
            << QString() << true;
        QTest::newRow("smtps") << smtps << QStringLiteral("seo:pw")
                               << QStringLiteral(
                                      "smtps://seo:pw@127.0.0.1:%1/ops@example.cn?from=seo@example.cn")
                               << QString() << true;
        QTest::newRow("a password never goes out in clear")
            << plain << QString() << QStringLiteral("smtp://seo:pw@127.0.0.1:%1/ops@example.cn")
            << QStringLiteral("STARTTLS") << false;
        QTest::newRow("wrong password") << startTls << QStringLiteral("seo:right")
                                        << QStringLiteral("smtp://seo:wrong@127.0.0.1:%1/ops@example.cn")
                                        << QStringLiteral("拒绝登录") << false;
    }

    void mailArrives()
    {
        QFETCH(int, mode);
        QFETCH(QString, login);
        QFETCH(QString, channel);
        QFETCH(QString, failure);
        QFETCH(bool, tls);
        LoopbackSmtp server(LoopbackSmtp::Mode(mode), login);
        if (!server.isRunning())
            QSKIP(qPrintable(QStringLiteral("no loopback mail server (python3-aiosmtpd): ") +
                             server.startError()));
        const NotifyChannel target = *NotifyChannel::parse(channel.arg(server.port()));
        const RunDigest digest = sampleDigest();

        const NotifyOutcome outcome = sendDigest(digest, target, loopbackOptions());
        if (!failure.isEmpty()) {
            QVERIFY(!outcome.ok);
            QVERIFY2(outcome.detail.contains(failure), qPrintable(outcome.detail));
            QVERIFY(!outcome.summary().contains(QLatin1String("wrong")));
            QCOMPARE(server.messages(0, 500).size(), 0);
            return;
        }
        QVERIFY2(outcome.ok, qPrintable(outcome.summary()));
        const QList<QJsonObject> messages = server.messages(1);
        QCOMPARE(messages.size(), 1);
        const QJsonObject mail = messages.first();
        QCOMPARE(mail.value(QLatin1String("tls")).toBool(), tls);
        QCOMPARE(mail.value(QLatin1String("mail_from")).toString(), target.sender());
        QCOMPARE(mail.value(QLatin1String("rcpt_tos")).toVariant().toStringList(), target.recipients());
        QCOMPARE(mail.value(QLatin1String("to")).toString(), target.recipients().join(QLatin1String(", ")));
        QVERIFY(mail.value(QLatin1String("from"))
                    .toString()
                    .endsWith(QLatin1Char('<') + target.sender() + QLatin1Char('>')));
        QCOMPARE(mail.value(QLatin1String("subject")).toString(), digest.title());
        QCOMPARE(mail.value(QLatin1String("charset")).toString(), QStringLiteral("utf-8"));
        QCOMPARE(mail.value(QLatin1String("defects")).toArray().size(), 0);
        QVERIFY(mail.value(QLatin1String("message_id")).toString().startsWith(QLatin1Char('<')));
        const QDateTime date =
            QDateTime::fromString(mail.value(QLatin1String("date")).toString(), Qt::RFC2822Date);
        QVERIFY(qAbs(date.secsTo(QDateTime::currentDateTime())) < 120);
        const QString body = mail.value(QLatin1String("body")).toString();
        const QStringList lines = changeLines(digest) + digest.totalLines();
        for (const QString &line : lines)
            QVERIFY2(body.count(line) == 1, qPrintable(line));
    }

    // Two stored runs with five planted changes: a robot and a mailbox each
    // get one digest naming exactly those five, and none of the 异常 lines.
    void storedRunReachesEveryChannelOnce()
    {
        LoopbackSmtp mailbox(LoopbackSmtp::Mode::StartTls);
        if (!mailbox.isRunning())
            QSKIP("no loopback mail server (python3-aiosmtpd)");
        LoopbackBaidu robot;
        robot.setHandler([](const Request &) { return json(kWeComOk); });
        QTemporaryDir folder;
        HistoryStore store(folder.filePath(QStringLiteral("history.sqlite")));
        plantedruns::storeRun(store, HistoryTool::kRanking, HistoryDevice::kMobile,
                              plantedruns::kRankingBefore);
        const qint64 id = plantedruns::storeRun(store, HistoryTool::kRanking, HistoryDevice::kMobile,
                                                plantedruns::kRankingAfter);
        const std::optional<RunDigest> digest = digestOfStoredRun(store, id, 5, QStringLiteral("核心词"));
        QVERIFY(digest);

        const QList<NotifyOutcome> outcomes = sendDigest(
            *digest,
            {*NotifyChannel::parse(QStringLiteral("wecom:") +
                                   QString::fromUtf8(robot.httpUrl("/send?key=k"))),
             *NotifyChannel::parse(QStringLiteral("smtp://127.0.0.1:%1/ops@example.cn").arg(mailbox.port()))},
            loopbackOptions());
        QVERIFY(outcomes.at(0).ok && outcomes.at(1).ok);

        QCOMPARE(robot.requestCount(), 1);
        const QString markdown = robotMessage(QStringLiteral("wecom"), robot.requests().first().body).second;
        QStringList items;
        for (const QString &line : markdown.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("- ")))
                items.append(line.mid(2));
        }
        QCOMPARE(items, plantedruns::kRankingChanges);
        QVERIFY(markdown.contains(QStringLiteral("核心词")));
        QVERIFY(markdown.contains(QStringLiteral("运行 #%1").arg(id)));

        const QList<QJsonObject> mails = mailbox.messages(1);
        QCOMPARE(mails.size(), 1);
        const QString body = mails.first().value(QLatin1String("body")).toString();
        for (const QString &text : {markdown, body}) {
            int changes = 0;
            for (const QString &line : plantedruns::kRankingChanges)
                changes += text.count(line);
            QCOMPARE(changes, 5);
            QVERIFY(!text.contains(QStringLiteral("异常词")));
            QVERIFY(!text.contains(QStringLiteral("恢复词")));
            QVERIFY(text.contains(QStringLiteral("1 行异常")));
        }
    }
};

QTEST_GUILESS_MAIN(TestDigestSender)
#include "tst_digestsender.moc"
