[dialupForm]
Caption=回撥
Button1.Caption=撥號
Button2.Caption=取消
miSavePosition.Caption=儲存視窗位置
miAddPhrase.Caption=添加常用號碼
Edit1.Caption=電話號碼

[Messages]
Handup_Dial=沒有撥號音！請摘機
Dialing=正在撥號......
UnableToWrite=無法寫入 %s
Countdown_Fm=自動關閉倒數：%1 秒
OpenComport=打開通訊埠
CloseComport=關閉通訊埠
UnableToOpenPort=無法開啟連接埠 %s

[frmComPortSetup]
Caption=來電顯示連接埠設定
RadioGroup1.Caption=連接埠
RadioGroup1.Items5=其它
LabeledEdit1.Caption=埠名稱 
BitBtn1.Caption=確定
BitBtn2.Caption=取消

[frmSerialSetup]
Caption=串列埠設定
Label1.Caption=連接埠
Label2.Caption=鮑率
Label3.Caption=資料位元
Label4.Caption=停止位元
Label5.Caption=同位檢查
Label6.Caption=流量控制
cbParity.Items0=無
cbParity.Items1=奇
cbParity.Items2=偶
cbParity.Items3=標記
cbParity.Items4=空格
cbFlowControl.Items0=無
cbFlowControl.Items1=硬體
cbFlowControl.Items2=軟體
btnOk.Caption=確定
btnCancel.Caption=取消

[showhardwareFrm]
Caption=顯示來電盒版本
Label1.Caption=請拔下來電盒電源再重新接上
