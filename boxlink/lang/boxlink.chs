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
