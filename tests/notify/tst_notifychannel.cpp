#include "notify/notifychannel.h"
#include "notify/notifysettings.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// The channels' written forms, what they show of themselves, and the
// notification settings as the file keeps them.
class TestNotifyChannel : public QObject
{
    Q_OBJECT

private slots:
    void parsesEveryForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("login"); // user:password
        QTest::addColumn<QStringList>("recipients");
        QTest::addColumn<QString>("sender");

        QTest::newRow("企业微信") << QStringLiteral("wecom:https://qyapi.weixin.qq.com/cgi-bin/webhook/"
                                                    "send?key=693a91f6-7xxx-4bc4-97a0-0ec2sifa5aaa")
                                  << int(ChannelKind::WeCom)
                                  << QStringLiteral("https://qyapi.weixin.qq.com/cgi-bin/webhook/"
                                                    "send?key=693a91f6-7xxx-4bc4-97a0-0ec2sifa5aaa")
                                  << QString() << QString() << QStringList() << QString();
        QTest::newRow("钉钉, signed: the secret leaves the address")
            << QStringLiteral("dingtalk:https://oapi.dingtalk.com/robot/send?access_token=ab12#SEC0f3e")
            << int(ChannelKind::DingTalk)
            << QStringLiteral("https://oapi.dingtalk.com/robot/send?access_token=ab12")
            << QStringLiteral("SEC0f3e") << QString() << QStringList() << QString();
        QTest::newRow("飞书") << QStringLiteral("feishu:https://open.feishu.cn/open-apis/bot/v2/hook/0c2f-11")
                              << int(ChannelKind::Feishu)
                              << QStringLiteral("https://open.feishu.cn/open-apis/bot/v2/hook/0c2f-11")
                              << QString() << QString() << QStringList() << QString();
        QTest::newRow("smtp with login, encoded slash, the recipient writes to itself")
            << QStringLiteral("smtp://user:pa%2Fss@smtp.example.cn:587/to@example.cn")
            << int(ChannelKind::Email) << QStringLiteral("smtp://smtp.example.cn:587") << QString()
            << QStringLiteral("user:pa/ss") << QStringList{QStringLiteral("to@example.cn")}
            << QStringLiteral("to@example.cn");
        QTest::newRow("smtps, an address as login, @ in the password, two recipients")
            << QStringLiteral("smtps://me@qq.com:p@ss@smtp.qq.com/a@x.cn,b@y.cn") << int(ChannelKind::Email)
            << QStringLiteral("smtps://smtp.qq.com") << QString() << QStringLiteral("me@qq.com:p@ss")
            << QStringList{QStringLiteral("a@x.cn"), QStringLiteral("b@y.cn")} << QStringLiteral("me@qq.com");
        QTest::newRow("relay without login, ?from=")
            << QStringLiteral("SMTP://[::1]:25/ops@x.cn?from=seo@x.cn") << int(ChannelKind::Email)
            << QStringLiteral("smtp://[::1]:25") << QString() << QString()
            << QStringList{QStringLiteral("ops@x.cn")} << QStringLiteral("seo@x.cn");
    }

    void parsesEveryForm()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, url);
        QFETCH(QString, secret);
        QFETCH(QString, login);
        QFETCH(QStringList, recipients);
        QFETCH(QString, sender);

        QString problem;
        const std::optional<NotifyChannel> channel = NotifyChannel::parse(QLatin1Char(' ') + text, &problem);
        QVERIFY2(channel, qPrintable(problem));
        QCOMPARE(int(channel->kind()), kind);
        QCOMPARE(QString::fromUtf8(channel->url()), url);
        QCOMPARE(channel->secret(), secret);
        QCOMPARE(channel->user().isEmpty() ? QString()
                                           : channel->user() + QLatin1Char(':') + channel->password(),
                 login);
        QCOMPARE(channel->recipients(), recipients);
        QCOMPARE(channel->sender(), sender);
    }

    void refusesWhatCannotBeUsed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem");
        QTest::newRow("unknown service")
            << QStringLiteral("slack:https://hooks.example/x") << QStringLiteral("无法识别");
        QTest::newRow("robot on ftp") << QStringLiteral("wecom:ftp://x.cn/y") << QStringLiteral("http://");
        QTest::newRow("robot without host")
            << QStringLiteral("feishu:https:///hook/1") << QStringLiteral("缺少主机");
        QTest::newRow("secret on 企业微信")
            << QStringLiteral("wecom:https://x.cn/y?key=1#SECa") << QStringLiteral("钉钉");
        QTest::newRow("empty secret") << QStringLiteral("dingtalk:https://x.cn/y#") << QStringLiteral("密钥");
        QTest::newRow("no recipient")
            << QStringLiteral("smtp://mail.x.cn:25/") << QStringLiteral("缺少收件人");
        QTest::newRow("recipient no address")
            << QStringLiteral("smtp://mail.x.cn/ops") << QStringLiteral("收件人“ops”");
        QTest::newRow("port out of range")
            << QStringLiteral("smtp://mail.x.cn:99999/a@x.cn") << QStringLiteral("端口");
        QTest::newRow("a second command smuggled in")
            << QStringLiteral("smtp://mail.x.cn/a@x.cn\r\nRCPT TO:<b@y.cn>") << QStringLiteral("换行");
        QTest::newRow("unknown parameter")
            << QStringLiteral("smtp://mail.x.cn/a@x.cn?cc=b@y.cn") << QStringLiteral("from");
        QTest::newRow("sender no address")
            << QStringLiteral("smtp://mail.x.cn/a@x.cn?from=me") << QStringLiteral("发件人");
    }

    void refusesWhatCannotBeUsed()
    {
        QFETCH(QString, text);
        QFETCH(QString, problem);
        QString found;
        QVERIFY(!NotifyChannel::parse(text, &found));
        QVERIFY2(found.contains(problem), qPrintable(found));
    }

    void masksSecrets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");
        QTest::addColumn<QString>("secret");
        QTest::newRow("企业微信 key")
            << QStringLiteral("wecom:https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=693a91f6-7aaa")
            << QStringLiteral("wecom:https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=693a****")
            << QStringLiteral("91f6-7aaa");
        QTest::newRow("钉钉 token and secret")
            << QStringLiteral("dingtalk:https://oapi.dingtalk.com/robot/send?access_token=0123456789ab#SECx9")
            << QStringLiteral("dingtalk:https://oapi.dingtalk.com/robot/send?access_token=0123****#****")
            << QStringLiteral("SECx9");
        QTest::newRow("飞书 hook id")
            << QStringLiteral("feishu:https://open.feishu.cn/open-apis/bot/v2/hook/0c2f1e2d-aaaa-bbbb")
            << QStringLiteral("feishu:https://open.feishu.cn/open-apis/bot/v2/hook/0c2f****")
            << QStringLiteral("1e2d-aaaa");
        QTest::newRow("mail password, not the sender")
            << QStringLiteral("smtp://me@qq.com:s3cr#t@smtp.qq.com:587/to@x.cn?from=me@qq.com")
            << QStringLiteral("smtp://me@qq.com:****@smtp.qq.com:587/to@x.cn?from=me@qq.com")
            << QStringLiteral("s3cr");
        QTest::newRow("a password with an unencoded slash")
            << QStringLiteral("smtp://u:pa/ss@m.x.cn/a@x.cn") << QStringLiteral("smtp://u:****@m.x.cn/a@x.cn")
            << QStringLiteral("pa/ss");
        QTest::newRow("no login: host and port stay")
            << QStringLiteral("smtp://[::1]:25/a@x.cn") << QStringLiteral("smtp://[::1]:25/a@x.cn")
            << QStringLiteral("****");
        QTest::newRow("even when unusable") << QStringLiteral("smtp://u:hunter2@")
                                            << QStringLiteral("smtp://u:****@") << QStringLiteral("hunter2");
    }

    void masksSecrets()
    {
        QFETCH(QString, text);
        QFETCH(QString, masked);
        QFETCH(QString, secret);
        QCOMPARE(maskChannelText(text), masked);
        const std::optional<NotifyChannel> channel = NotifyChannel::parse(text);
        if (channel) {
            QCOMPARE(channel->masked(), masked);
            const QString error = channel->scrubbed(QStringLiteral("failed: ") + channel->password() +
                                                    channel->secret() + QString::fromUtf8(channel->url()));
            QVERIFY2(!error.contains(secret), qPrintable(error));
        }
    }

    void loadsTheSettingsStrictly_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<int>("channels");
        QTest::addColumn<QString>("problem"); // "key: words"

        QTest::newRow("nothing stored: the defaults") << QByteArray() << 5 << 0 << QString();
        QTest::newRow("stored values")
            << QByteArray(
                   "[notify]\nmoveThreshold=8\nchannels=wecom:https://x.cn/h?key=1, smtp://m.x.cn/a@x.cn\n")
            << 8 << 2 << QString();
        QTest::newRow("one channel reads as a string")
            << QByteArray("[notify]\nchannels=feishu:https://x.cn/hook/1\n") << 5 << 1 << QString();
        QTest::newRow("threshold no number") << QByteArray("[notify]\nmoveThreshold=abc\n") << 5 << 0
                                             << QStringLiteral("notify/moveThreshold: 而不是“abc”");
        QTest::newRow("threshold 0") << QByteArray("[notify]\nmoveThreshold=0\n") << 5 << 0
                                     << QStringLiteral("notify/moveThreshold: 1 到 29");
        QTest::newRow("threshold beyond the pages") << QByteArray("[notify]\nmoveThreshold=30\n") << 5 << 0
                                                    << QStringLiteral("notify/moveThreshold: 1 到 29");
        QTest::newRow("a bad channel, named masked")
            << QByteArray("[notify]\nchannels=wecom:https://x.cn/h?key=1, smtp://u:pw123@m.x.cn/\n") << 5 << 0
            << QStringLiteral("notify/channels: 第 2 行（smtp://u:****@m.x.cn/）：缺少收件人");
    }

    void loadsTheSettingsStrictly()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, threshold);
        QFETCH(int, channels);
        QFETCH(QString, problem);

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("quillane.conf"));
        QFile written(path);
        QVERIFY(written.open(QIODevice::WriteOnly));
        written.write(file);
        written.close();
        const QSettings store(path, QSettings::IniFormat);
        QList<SettingsProblem> problems;
        const NotifySettings settings = loadNotifySettings(store, &problems);
        QCOMPARE(settings.moveThreshold, threshold);
        QCOMPARE(settings.channels.size(), channels);
        if (problem.isEmpty()) {
            QVERIFY(problems.isEmpty());
            return;
        }
        QCOMPARE(problems.size(), 1);
        QCOMPARE(problems.first().key, problem.section(QLatin1String(": "), 0, 0));
        QVERIFY2(problems.first().message.contains(problem.section(QLatin1String(": "), 1)),
                 qPrintable(problems.first().message));
    }

    void savesOnlyUsableSettings()
    {
        QTemporaryDir folder;
        QSettings store(folder.filePath(QStringLiteral("quillane.conf")), QSettings::IniFormat);
        NotifySettings settings;
        settings.channels =
            QStringList{QStringLiteral("dingtalk:https://x.cn/robot/send?access_token=a,b#SEC1"),
                        QStringLiteral("smtps://u:p@m.x.cn/a@x.cn,b@x.cn")};
        settings.moveThreshold = 3;
        QVERIFY(saveNotifySettings(store, settings));
        QCOMPARE(loadNotifySettings(store), settings);

        NotifySettings bad = settings;
        bad.moveThreshold = 0;
        QVERIFY(!saveNotifySettings(store, bad));
        QCOMPARE(loadNotifySettings(store), settings);
    }
};

QTEST_GUILESS_MAIN(TestNotifyChannel)
#include "tst_notifychannel.moc"
