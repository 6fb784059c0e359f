[COMMON]
Language=繁体
LanguageID=1028

[aboutForm]
Label3.Caption=Orvane 公司 版權所有

[frmMsgBox]
BitBtn1.Caption=確定
BitBtn2.Caption=取消
