[frmAddTools]
Caption=添加工具
edFileLabel.Caption=文件名   
edParamLabel.Caption=運行參數    
edTitleLabel.Caption=顯示名稱    
btnOpenFile.Hint=選擇文件
btnOK.Caption=確定
btnClose.Caption=關閉
