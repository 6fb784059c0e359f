[COMMON]
Language=繁体
LanguageID=1028

[frmInputTextDlg]
Caption=Orvane公司
edPassword.Caption=請輸入：
OKbt.Caption=確認
CancelBtn.Caption=取消

[frmInputDateDlg]
Caption=輸入日期
OkBtn.Caption=確定
CancelBtn.Caption=取消
