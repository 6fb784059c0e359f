[frmAddTools]
Caption=添加工具
edFile.Caption=文件名
edParam.Caption=運行參數
edTitle.Caption=顯示名稱
btnOpenFile.Hint=選擇文件
btnOK.Caption=確定
btnClose.Caption=關閉
